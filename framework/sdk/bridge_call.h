// The one way the bridge components reach the device SDK: the neutral value when the SDK is ignored,
// otherwise the host call and, for the logged calls, the "调用安卓" line.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/log/c_log.h"
#include "framework/settings/app_setting.h"

namespace VaroSDK {

class BridgeCall {
public:
    static bool IsIgnoreSDK() { return GameFramework::AppSetting::IsIgnoreSDK; }

    // The analytics calls: the host call unless the SDK is ignored, and no log line.
    template <class F>
    static auto Quiet(F&& host) -> decltype(host()) {
        using R = decltype(host());
        if (IsIgnoreSDK()) return Neutral<R>();
        return std::forward<F>(host)();
    }

    // A call with a result, logged under tag as "调用安卓<method>:: <args> 返回值为：[<result>]"; a null text
    // result prints as nothing.
    template <class F>
    static auto Get(GameFramework::LogTAG tag, std::string_view method, F&& host, std::string_view args = {})
        -> decltype(host()) {
        using R = decltype(host());
        static_assert(!std::is_void_v<R>, "an action goes through Do");
        if (IsIgnoreSDK()) return Neutral<R>();
        R result = std::forward<F>(host)();
        std::string line = "调用安卓";
        line.append(method).append(":: ").append(args).append(" 返回值为：[");
        AppendResult(line, result);
        line += "]";
        GameFramework::CLog::Log(tag, line);
        return result;
    }

    // An action, logged under tag as "调用安卓<method>: <args>".
    template <class F>
    static void Do(GameFramework::LogTAG tag, std::string_view method, F&& host, std::string_view args = {}) {
        if (IsIgnoreSDK()) return;
        std::forward<F>(host)();
        std::string line = "调用安卓";
        line.append(method).append(": ").append(args);
        GameFramework::CLog::Log(tag, line);
    }

private:
    template <class R>
    static R Neutral() {
        if constexpr (!std::is_void_v<R>) return R{};
    }
    static void AppendResult(std::string& out, const std::optional<std::string>& text) {
        if (text) out += *text;
    }
    template <class V>
    static void AppendResult(std::string& out, const V& value) {
        GameFramework::AppendLogText(out, value);
    }
};

}  // namespace VaroSDK
