// A weak handle to a world object: false once the object is destroyed, the only way to hold one across
// frames.
#pragma once
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace Engine {

class Object;

class MissingReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: handles convert from raw pointers on purpose
        if (object) {
            weak_ = object->weak_from_this();
            ptr_ = object;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : weak_(other.weak_), ptr_(other.ptr_) {}

    T* Get() const {
        if (weak_.expired() || ptr_->IsDestroyed()) return nullptr;
        return ptr_;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        if (!p)
            throw MissingReferenceException(
                "The object has been destroyed but you are still trying to access it.");
        return p;
    }
    T& operator*() const { return *operator->(); }
    // Identity of the object once held, alive or not.
    const void* Identity() const { return ptr_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.ptr_ == b.ptr_; }
    void Reset() {
        weak_.reset();
        ptr_ = nullptr;
    }

private:
    template <class U>
    friend class Ref;
    std::weak_ptr<const Object> weak_;
    T* ptr_ = nullptr;
};

}  // namespace Engine
