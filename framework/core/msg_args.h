// The value list a message carries: any values, possibly empty, or absent altogether.
#pragma once
#include <any>
#include <memory>
#include <vector>

namespace GameFramework {

class MsgArgs {
public:
    MsgArgs() = default;  // absent
    explicit MsgArgs(std::vector<std::any> values)
        : values_(std::make_shared<std::vector<std::any>>(std::move(values))) {}
    template <class... T>
    static MsgArgs Of(T&&... values) {
        std::vector<std::any> v;
        v.reserve(sizeof...(T));
        (v.emplace_back(std::forward<T>(values)), ...);
        return MsgArgs(std::move(v));
    }

    bool IsAbsent() const { return !values_; }
    size_t size() const { return values_ ? values_->size() : 0; }
    const std::any& operator[](size_t i) const { return values_->at(i); }
    // The value at i when it holds a T; null otherwise (also when absent or out of range).
    template <class T>
    const T* Get(size_t i) const {
        if (!values_ || i >= values_->size()) return nullptr;
        return std::any_cast<T>(&(*values_)[i]);
    }
    const std::vector<std::any>* values() const { return values_.get(); }

private:
    std::shared_ptr<const std::vector<std::any>> values_;
};

}  // namespace GameFramework
