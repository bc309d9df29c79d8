// The frame loop's view of the HTTP layer: pump transfers without blocking, or sleep until one has news.
// Both live in http_request.cpp, beside the transfers they drive.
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
// Makes a file's bytes durable (fdatasync) in a wait between frames instead of in a frame: each sync waits
// for the disk, a millisecond or more, which a frame that finishes many downloads cannot pay for every one.
// done(synced) runs at a later Pump, never inside the wait, in the order the files were queued; false when
// the file could not be opened or synced. A loop that never waits has the pump sync what is queued.
void SyncBetweenFrames(std::string path, std::function<void(bool synced)> done);

}  // namespace Engine::Http
