// Populated anonymous mappings for the large-table allocator.
#include "framework/manifest/populated_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace GameFramework::PopulatedMemory {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t HugeRounded(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

// The block is rounded up to whole 2 MiB pages and aligned to one, and asked for as huge pages before it is
// filled: a fresh process then takes one fault and one zeroing per 2 MiB instead of one per 4 KiB page,
// which is most of what a large manifest's tables cost. Where huge pages are off the advice is ignored and
// the block is filled page by page as before.
void* Map(std::size_t bytes) {
    const std::size_t size = HugeRounded(bytes);
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t tail = start + size + kHugePage - (aligned + size);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* p = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    ::madvise(p, size, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
    if (::madvise(p, size, MADV_POPULATE_WRITE) == 0) return p;
#endif
    // Older kernels: one write per page fills it.
    for (std::size_t at = 0; at < size; at += 4096) static_cast<volatile char*>(p)[at] = 0;
    return p;
}

void Unmap(void* p, std::size_t bytes) { ::munmap(p, HugeRounded(bytes)); }

}  // namespace GameFramework::PopulatedMemory
