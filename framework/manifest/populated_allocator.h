// An allocator for the large tables of a parse: a big block is mapped with all its pages filled in one call,
// which on a fresh process costs far less than taking a page fault on each first touch.
#pragma once
#include <cstddef>
#include <memory>

namespace GameFramework {

namespace PopulatedMemory {
// Blocks from this size on are mapped; smaller ones come from the ordinary heap.
inline constexpr std::size_t kMinBytes = std::size_t{1} << 20;
// Zeroed, page-aligned and populated; throws std::bad_alloc when the mapping fails.
void* Map(std::size_t bytes);
void Unmap(void* p, std::size_t bytes);
}  // namespace PopulatedMemory

template <class T>
class PopulatedAllocator {
public:
    using value_type = T;

    PopulatedAllocator() = default;
    template <class U>
    PopulatedAllocator(const PopulatedAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) < PopulatedMemory::kMinBytes) return std::allocator<T>().allocate(n);
        return static_cast<T*>(PopulatedMemory::Map(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < PopulatedMemory::kMinBytes)
            std::allocator<T>().deallocate(p, n);
        else
            PopulatedMemory::Unmap(p, n * sizeof(T));
    }

    friend bool operator==(const PopulatedAllocator&, const PopulatedAllocator&) { return true; }
};

}  // namespace GameFramework
