// Calls from a lower library up into a higher one: the lower library declares an interface, the higher one
// implements it and installs the implementation while its owner lives; with nothing installed, a call gets
// the interface's neutral answers.
#pragma once
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Engine {

// An interface that lower code calls up through: abstract, destroyed through its base, with a nested
// `Neutral` implementation giving the answers of "nothing installed" (the key itself, false, 0, nothing).
template <class I>
concept UpcallInterface = std::is_abstract_v<I> && std::has_virtual_destructor_v<I> &&
    std::derived_from<typename I::Neutral, I> && std::default_initializable<typename I::Neutral>;

template <UpcallInterface I>
class UpcallBinding;

// The one slot of interface I. Install hands back a binding that the implementing object keeps as a member;
// the slot is emptied when that binding goes, and only while it is still the installed one, so an older
// owner's end never removes a newer owner. The slot holds nothing that outlives its owner, so it needs no
// reset of its own: the owner's end (destroyed world objects, dropped modules) empties it.
template <UpcallInterface I>
class Upcall {
public:
    // The installed implementation, else the neutral one.
    static I& Get() { return impl_ ? *impl_ : Neutral(); }
    static bool IsInstalled() { return impl_ != nullptr; }

    // Installs impl in place of whatever is installed; impl must outlive the binding.
    [[nodiscard]] static UpcallBinding<I> Install(I& impl) {
        impl_ = &impl;
        serial_ = ++lastSerial_;
        return UpcallBinding<I>(serial_);
    }

private:
    friend class UpcallBinding<I>;
    static I& Neutral() {
        static typename I::Neutral neutral;
        return neutral;
    }
    static inline I* impl_ = nullptr;
    // The installed binding's number (0: none); numbers are never reused, so a binding recognises its own
    // installation even when the same object was installed again since.
    static inline std::uint64_t serial_ = 0;
    static inline std::uint64_t lastSerial_ = 0;
};

// An installation of interface I, owned by the implementing object; move-only. Its end removes the
// implementation unless a newer installation replaced it.
template <UpcallInterface I>
class UpcallBinding {
public:
    UpcallBinding() = default;
    UpcallBinding(UpcallBinding&& other) noexcept : serial_(std::exchange(other.serial_, 0)) {}
    UpcallBinding& operator=(UpcallBinding&& other) noexcept {
        if (this != &other) {
            Reset();
            serial_ = std::exchange(other.serial_, 0);
        }
        return *this;
    }
    UpcallBinding(const UpcallBinding&) = delete;
    UpcallBinding& operator=(const UpcallBinding&) = delete;
    ~UpcallBinding() { Reset(); }

    // Removes the implementation now (for an owner that shuts down before it is destroyed); a newer
    // installation stays.
    void Reset() {
        if (serial_ != 0 && Upcall<I>::serial_ == serial_) {
            Upcall<I>::impl_ = nullptr;
            Upcall<I>::serial_ = 0;
        }
        serial_ = 0;
    }
    // This binding's implementation is the one calls reach.
    bool IsInstalled() const { return serial_ != 0 && Upcall<I>::serial_ == serial_; }

private:
    friend class Upcall<I>;
    explicit UpcallBinding(std::uint64_t serial) : serial_(serial) {}
    std::uint64_t serial_ = 0;
};

}  // namespace Engine
