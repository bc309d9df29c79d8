// Returning the pages of a large buffer in slices: its whole pages go back with madvise (they read as zero
// afterwards, which no one looks at), so the final free has little left to do.
#include "engine/net/released_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace Engine {
namespace {
constexpr std::size_t kSlice = std::size_t{8} * 1024 * 1024;  // about a millisecond of work
}

void ReleasedBuffers::Add(std::string buffer) {
    if (buffer.capacity() < kWorthDeferring) return;
    m_Buffers.push_back(Entry{std::move(buffer)});
}

void ReleasedBuffers::ReleaseSome(std::chrono::steady_clock::time_point until) {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    while (!m_Buffers.empty() && std::chrono::steady_clock::now() < until) {
        Entry& entry = m_Buffers.front();
        const auto begin = reinterpret_cast<std::uintptr_t>(entry.buffer.data());
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t last = (begin + entry.buffer.capacity()) / page * page;
        const std::uintptr_t from = first + entry.released;
        if (from >= last) {
            m_Buffers.pop_front();
            continue;
        }
        const std::size_t length = std::min<std::size_t>(kSlice, last - from);
        // Should the system refuse, the buffer is simply freed whole when its turn comes.
        if (::madvise(reinterpret_cast<void*>(from), length, MADV_DONTNEED) != 0)
            entry.released = last - first;
        else
            entry.released += length;
    }
}

void ReleasedBuffers::ReleaseAll() { m_Buffers.clear(); }

}  // namespace Engine
