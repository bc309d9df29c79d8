// Populated anonymous mappings for the large-table allocator.
#include "framework/populated_allocator.h"

#include <sys/mman.h>

#include <new>

namespace GameFramework::PopulatedMemory {

// Maps private, zero-filled pages and faults them in up front; the caller gives them back through
// Unmap with the same size.
void* Map(std::size_t bytes) {
    void* p =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    // mmap signals failure with MAP_FAILED, not null; zero bytes fails too.
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

void Unmap(void* p, std::size_t bytes) {
    ::munmap(p, bytes);
}

}  // namespace GameFramework::PopulatedMemory
