// The system's one logger: time and frame prefix, category tags, a switch and a tag mask.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "framework/log/log_tag.h"
#include "framework/log/log_text.h"

namespace GameFramework {

// Turns any list of values into one line and passes it on if the switch and, for tagged lines, the
// mask allow it. Tagged calls go through Passes, then Body, then Write; warnings, errors and the
// procedure and system lines go straight to Engine::Debug under looser rules. Body and
// ObjectsToString share AppendAll, which leaves the text of each value to AppendLogText.
class CLog {
public:
    static bool IsShowLog();
    static LogTAG ActiveTags();

    template <class... A>
    static void Log(LogTAG tag, const A&... msgs) {
        // Tested before Body runs, so a filtered line costs no formatting; the arguments
        // themselves are still evaluated by the caller.
        if (!Passes(tag)) return;
        Write(tag, {}, Body(msgs...));
    }
    // A first argument of type LogTAG selects the overload above instead, so a tag put first is
    // taken as the category and not printed as a value.
    template <class... A>
    static void Log(const A&... msgs) {
        Log(LogTAG::GameTAG1, msgs...);
    }

    template <class... A>
    static void LogByColor(LogTAG tag, std::string_view hexColour, const A&... msgs) {
        if (!Passes(tag)) return;
        Write(tag, hexColour, Body(msgs...));
    }
    template <class... A>
    static void LogByColor(LogTAG tag, const char* hexColour, const A&... msgs) {
        // A string_view must not be built from a null pointer, so null becomes the empty colour,
        // for which Write colours the tag alone.
        LogByColor(tag, std::string_view(hexColour ? hexColour : ""), msgs...);
    }
    template <class... A>
    static void LogByColor(LogTAG tag, Engine::Color colour, const A&... msgs) {
        if (!Passes(tag)) return;
        // The colour is converted only once the line has passed the filter.
        Write(tag, ToHtmlStringRGB(colour), Body(msgs...));
    }
    template <class... A>
    static void LogByColor(Engine::Color colour, const A&... msgs) {
        LogByColor(LogTAG::GameTAG1, colour, msgs...);
    }

    // Obeys the switch but not the tag mask, as it carries no tag; the "]" closes the bracket
    // Prefix leaves open.
    template <class... A>
    static void Warning(const A&... msgs) {
        if (!IsShowLog()) return;
        Engine::Debug::LogWarning(Prefix() + "]" + Body(msgs...));
    }
    // Checks neither switch nor mask, so errors still reach Engine::Debug after
    // SetIsShowLog(false).
    template <class... A>
    static void Error(const A&... msgs) {
        Engine::Debug::LogError(Prefix() + "]" + Body(msgs...));
    }
    // Depends on the switch alone: taking LogTAG::Fsm out of the mask does not silence these
    // lines. They carry no time or frame.
    template <class... A>
    static void LogProcedure(const A&... msgs) {
        if (!IsShowLog()) return;
        Engine::Debug::Log("<color=#4688BC>[Fsm:]" + Body(msgs...) + "</color>");
    }
    template <class... A>
    static void Sys(const A&... msgs) {
        if (!IsShowLog()) return;
        Engine::Debug::Log("<color=#FF8000>[SYS:]" + Body(msgs...) + "</color>");
    }

    static void SetIsShowLog(bool on);
    static void ActiveLogTag(LogTAG tags);

    // The body of a line: values' texts joined by ", ", absent values as "null", after prefix when given.
    template <class... A>
    static std::string ObjectsToString(const std::string* prefix, const A&... msgs) {
        // No separator goes between prefix and first value: prefix "ids: " with 1 and nullptr
        // gives "ids: 1, null".
        std::string out = prefix ? *prefix : std::string();
        AppendAll(out, msgs...);
        return out;
    }

    template <class... A>
    static void AssetBundleLog(const A&... m) {
        Log(LogTAG::AssetBundles, m...);
    }
    template <class... A>
    static void AudioLog(const A&... m) {
        Log(LogTAG::Audio, m...);
    }
    template <class... A>
    static void GameModelLog(const A&... m) {
        Log(LogTAG::GameModel, m...);
    }
    template <class... A>
    static void DownloadLog(const A&... m) {
        Log(LogTAG::Download, m...);
    }
    template <class... A>
    static void EffectLog(const A&... m) {
        Log(LogTAG::Effect, m...);
    }
    template <class... A>
    static void LangLog(const A&... m) {
        Log(LogTAG::Lang, m...);
    }
    template <class... A>
    static void UILog(const A&... m) {
        Log(LogTAG::UI, m...);
    }
    template <class... A>
    static void IAPLog(const A&... m) {
        Log(LogTAG::IAP, m...);
    }
    template <class... A>
    static void SDKLog(const A&... m) {
        Log(LogTAG::SDK, m...);
    }
    template <class... A>
    static void AdsLog(const A&... m) {
        Log(LogTAG::Ads, m...);
    }
    template <class... A>
    static void DefaultLog(const A&... m) {
        Log(LogTAG::GFDefault, m...);
    }
    // The colour reaches Write as "00FF00"; the Report tag must still be in the mask.
    template <class... A>
    static void ReportLog(const A&... m) {
        LogByColor(LogTAG::Report, Engine::Color{0, 1, 0, 1}, m...);
    }
    template <class... A>
    static void NetLog(const A&... m) {
        LogByColor(LogTAG::NetWork, "D95BA5", m...);
    }

    // Red, green, blue clamped to 0..1, as two upper-case hex digits each; alpha ignored.
    static std::string ToHtmlStringRGB(Engine::Color colour);
    // "[HH:mm:ss:fff-frame", the frame only on the main thread.
    static std::string Prefix();

private:
    static bool Passes(LogTAG tag);
    static void Write(LogTAG tag, std::string_view colour, const std::string& body);

    // Taken for a call without values, which the overload below cannot match as it needs a first
    // one.
    static void AppendAll(std::string&) {}
    template <class First, class... Rest>
    static void AppendAll(std::string& out, const First& first, const Rest&... rest) {
        // The first value goes in without a separator; the comma fold then runs left to right, so
        // the values keep the order of the call.
        AppendLogText(out, first);
        ((out += ", ", AppendLogText(out, rest)), ...);
    }
    template <class... A>
    static std::string Body(const A&... msgs) {
        std::string out;
        AppendAll(out, msgs...);
        return out;
    }
};

}  // namespace GameFramework
