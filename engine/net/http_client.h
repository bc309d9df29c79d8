// The frame loop's view of the HTTP layer: pump transfers without blocking, or sleep until one has news.
#pragma once
#include <functional>
#include <string>

namespace Engine::Http {

// Frame step: advances every transfer and fires the callbacks of those that have news or finished.
void Pump();
// Idle wait of the app's loop: sleeps until socket activity or maxSeconds, without burning CPU, and takes in
// what arrived (never past maxSeconds). No callback runs inside it: bodies in memory or written to files
// grow meanwhile; streamed ones are held (a few MiB each) for the next Pump and pause beyond that.
void WaitForActivity(double maxSeconds);
// Frees a large buffer (a big response body) in the next wait instead of now: returning a few hundred
// megabytes to the system takes tens of milliseconds, which no frame should pay. Small ones go at once.
void ReleaseBetweenFrames(std::string buffer);
// Makes a file's bytes durable (fdatasync; a folder's entries: fsync) without a frame or a wait stalling on
// the disk, where each sync takes a millisecond or more and far longer behind a backlog. The syncs go to
// the kernel through io_uring, many at once, from the waits and the pumps; one that ends wakes the wait so
// the next starts. done(synced) runs at a later Pump, never inside the wait, in the order the paths were
// queued (one that ended early waits for those before it); false when the path could not be opened or
// synced. A loop that never waits sees them end through its pumps alone: each pump hands over what is
// queued and takes in what ended, without blocking. Where io_uring cannot be set up, the waits sync in
// place as far as their time allows, and a pump after waits too short for one syncs one itself.
void SyncBetweenFrames(std::string path, std::function<void(bool synced)> done);
// Deletes a file the same way, in the same queue (told in queue order too): a file of megabytes
// takes tens of milliseconds to delete, freeing (and on some disks discarding) its blocks. done(removed),
// when given, runs at a later Pump; a file already gone counts as removed.
void RemoveBetweenFrames(std::string path, std::function<void(bool removed)> done = {});

}  // namespace Engine::Http
