// The tagged log's switch, mask, prefix and line formats.
#include "framework/log/c_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "framework/log/main_thread.h"

namespace GameFramework {
namespace {
// Holds the process-wide switch and tag mask, filters lines by them and puts together the final
// text for Engine::Debug. The header's templates ask Passes first, then hand the joined body to
// Write, which adds Prefix and the tag. kReset puts both statics back to their defaults.
constexpr LogTAG kDefaultTags = static_cast<LogTAG>(0xFFFFFF);
bool g_show = true;
LogTAG g_tags = kDefaultTags;
const bool kReset = Engine::Statics::OnReset(
    [] {
        // The default mask covers bits 0 to 23, so AssetBundlesDetailed (bit 24) stays silent
        // until ActiveLogTag lets it in.
        g_show = true;
        g_tags = kDefaultTags;
    },
    Engine::Statics::Layer::Framework);
}  // namespace

bool CLog::IsShowLog() { return g_show; }
LogTAG CLog::ActiveTags() { return g_tags; }

void CLog::SetIsShowLog(bool on) {
    Engine::Debug::Log(on ? "开启日志" : "关闭日志");
    g_show = on;
}

void CLog::ActiveLogTag(LogTAG tags) { g_tags = tags; }

bool CLog::Passes(LogTAG tag) {
    if (!g_show) return false;
    const auto bits = static_cast<std::uint32_t>(tag);
    // Each bit of tag must be active: AssetBundles | AssetBundlesDetailed under the default mask
    // leaves 0x1000000 and is dropped.
    return (bits & ~static_cast<std::uint32_t>(g_tags)) == 0;
}

std::string CLog::Prefix() {
    const auto t = Engine::Time::LocalNow();
    char buf[48];
    std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d:%03d-", t.hour, t.minute, t.second, t.millisecond);
    std::string out = buf;
    // The bracket stays open, since callers append "]"; off the main thread the text ends at the
    // dash.
    if (MainThread::IsCurrent()) out += std::to_string(Engine::Time::frameCount());
    return out;
}

void CLog::Write(LogTAG tag, std::string_view colour, const std::string& body) {
    const std::string tagText = ToString(tag);
    std::string line;
    if (colour.empty()) {
        line = Prefix() + "]<color=#F1EB0C>[" + tagText + ":] </color>" + body;
    } else {
        line = Prefix() + "]<color=#" + std::string(colour) + ">[" + tagText + ":]" + body + "</color>";
    }
    Engine::Debug::Log(line);
}

std::string CLog::ToHtmlStringRGB(Engine::Color c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

}  // namespace GameFramework
