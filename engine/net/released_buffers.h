// Large buffers on their way back to the system, returned a slice at a time while the app waits between
// frames: handing back a few hundred megabytes at once takes tens of milliseconds, which no frame should pay.
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

namespace Engine {

class ReleasedBuffers {
public:
    static constexpr std::size_t kWorthDeferring = std::size_t{1024} * 1024;

    // Takes a buffer to release later; small ones are freed at once.
    void Add(std::string buffer);
    // Returns slices until the time is up or nothing is left.
    void ReleaseSome(std::chrono::steady_clock::time_point until);
    void ReleaseAll();
    bool Empty() const { return m_Buffers.empty(); }

private:
    struct Entry {
        std::string buffer;
        std::size_t released = 0;  // bytes of its whole pages already returned
    };
    std::deque<Entry> m_Buffers;
};

}  // namespace Engine
