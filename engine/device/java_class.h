// Static calls into the device SDK's Java classes: one kept object per class name, reaching the device host.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/device/device_host.h"

namespace Engine {

namespace detail {
inline JavaArg ToJavaArg(bool v) { return JavaArg{v}; }
inline JavaArg ToJavaArg(int v) { return JavaArg{v}; }
inline JavaArg ToJavaArg(std::string v) { return JavaArg{std::move(v)}; }
inline JavaArg ToJavaArg(std::string_view v) { return JavaArg{std::string(v)}; }
inline JavaArg ToJavaArg(const char* v) { return JavaArg{std::string(v ? v : "")}; }

template <class R>
constexpr JavaType JavaTypeOf() {
    if constexpr (std::is_void_v<R>)
        return JavaType::Void;
    else if constexpr (std::is_same_v<R, bool>)
        return JavaType::Bool;
    else if constexpr (std::is_same_v<R, int>)
        return JavaType::Int;
    else {
        static_assert(std::is_same_v<R, std::optional<std::string>>,
                      "a static Java call returns void, bool, int or std::optional<std::string>");
        return JavaType::String;
    }
}
}  // namespace detail

class JavaClass {
public:
    // The class object for that name, created on first use and kept until the statics are reset.
    static JavaClass& Get(const std::string& className);
    // Names of the class objects created so far, in creation order.
    static std::vector<std::string> CreatedNames();

    const std::string& className() const { return className_; }

    // Calls the static method through the installed host. With no host, or when the host fails or answers
    // with another kind of value, the result is the neutral value (false, 0, null) and an error is logged.
    template <class R = void, class... A>
    R CallStatic(std::string_view method, const A&... args) const {
        JavaArgs list;
        list.reserve(sizeof...(A));
        (list.push_back(detail::ToJavaArg(args)), ...);
        JavaValue value = Invoke(method, list, detail::JavaTypeOf<R>());
        if constexpr (!std::is_void_v<R>) {
            if (auto* typed = std::get_if<R>(&value)) return std::move(*typed);
            return R{};
        }
    }

    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

private:
    explicit JavaClass(std::string className) : className_(std::move(className)) {}
    JavaValue Invoke(std::string_view method, const JavaArgs& args, JavaType expected) const;

    std::string className_;
};

}  // namespace Engine
