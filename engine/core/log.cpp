// The engine's log and its console sink.
#include "engine/core/log.h"

#include <unistd.h>

#include <cstdio>
#include <map>

#include "engine/core/statics.h"

namespace Engine {
namespace {
// Delivers each log line to the registered sinks in order of their ids. The console is an ordinary
// sink whose id is remembered so that it can be switched off again, and it passes its text through
// RenderColorMarkup. LogCapture is another sink, registered for exactly as long as the object
// lives. All of them share the one state below, created on first use, which lets code that runs
// during static initialisation log too.
struct LogState {
    std::map<Debug::SinkId, Debug::Sink> sinks;
    // Ids start at 1, so a console id of 0 can mean that the console is off.
    Debug::SinkId next = 1;
    Debug::SinkId console = 0;
};
LogState& State() {
    static LogState state;
    return state;
}
const bool kReset = Statics::OnReset(
    [] {
        // Sinks belong to whoever added them; only the console switch is process state.
        Debug::EnableConsole(false);
    },
    Statics::Layer::Engine);
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "Info";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
    }
    return "?";
}

void Debug::Write(LogLevel level, std::string_view message) {
    auto& sinks = State().sinks;
    if (sinks.empty()) return;
    const std::string text(message);
    // A sink may remove itself while the line is delivered.
    std::vector<Sink> snapshot;
    snapshot.reserve(sinks.size());
    // Copied in id order. Adding or removing a sink during delivery takes effect from the next
    // line, so a sink removed by an earlier one still gets this line.
    for (auto& [id, sink] : sinks) snapshot.push_back(sink);
    for (auto& sink : snapshot) sink(level, text);
}

Debug::SinkId Debug::AddSink(Sink sink) {
    auto& st = State();
    // Ids are not reused, so removing a stale id cannot hit a newer sink.
    const SinkId id = st.next++;
    st.sinks.emplace(id, std::move(sink));
    return id;
}

void Debug::RemoveSink(SinkId id) { State().sinks.erase(id); }

void Debug::EnableConsole(bool on) {
    auto& st = State();
    // Switching on twice adds no second sink, which would print each line twice.
    if (on && st.console == 0) {
        st.console = AddSink([](LogLevel level, const std::string& text) {
            FILE* out = level == LogLevel::Info ? stdout : stderr;
            // Asked for the stream in use: with stdout sent to a file and stderr on a terminal,
            // only warnings and errors carry colour codes.
            const bool tty = isatty(fileno(out)) != 0;
            std::string line = RenderColorMarkup(text, tty);
            line.push_back('\n');
            std::fwrite(line.data(), 1, line.size(), out);
            std::fflush(out);
        });
    } else if (!on && st.console != 0) {
        RemoveSink(st.console);
        st.console = 0;
    }
}

std::string RenderColorMarkup(std::string_view text, bool ansi) {
    std::string out;
    out.reserve(text.size());
    // Counts the open tags, so a closing tag with no opener stays in the output as plain text.
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 8, "<color=#") == 0) {
            const size_t close = text.find('>', i);
            const size_t hexStart = i + 8;
            // Needs at least six characters after the '#'. A shorter one such as "<color=#FFF>" is
            // copied as text; characters past the sixth are ignored.
            if (close != std::string_view::npos && close - hexStart >= 6) {
                if (ansi) {
                    const std::string hex(text.substr(hexStart, 6));
                    // "FF8000" becomes 0xFF8000, which the shifts below split into 255, 128 and 0.
                    unsigned long rgb = std::strtoul(hex.c_str(), nullptr, 16);
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "\x1b[38;2;%lu;%lu;%lum", (rgb >> 16) & 0xFF,
                                  (rgb >> 8) & 0xFF, rgb & 0xFF);
                    out += buf;
                }
                ++depth;
                i = close + 1;
                continue;
            }
        }
        if (depth > 0 && text.compare(i, 8, "</color>") == 0) {
            if (ansi) out += "\x1b[0m";
            --depth;
            i += 8;
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why the class cannot be copied and why the
    // destructor must remove the sink.
    id_ = Debug::AddSink([this](LogLevel level, const std::string& text) {
        lines_.push_back({level, text});
    });
}

LogCapture::~LogCapture() { Debug::RemoveSink(id_); }

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace Engine
