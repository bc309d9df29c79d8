// The engine's log: three levels, any number of sinks; the console sink renders or strips colour markup.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Debug {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;
    using SinkId = std::uint64_t;

    static void Log(std::string_view message) { Write(LogLevel::Info, message); }
    static void LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void LogError(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    static SinkId AddSink(Sink sink);
    static void RemoveSink(SinkId id);

    // Writes to stdout (info) or stderr; colour tags become terminal colours on a terminal, else vanish.
    static void EnableConsole(bool on);
};

// Turns "<color=#RRGGBB>x</color>" into ANSI colour codes, or strips the tags when ansi is false.
std::string RenderColorMarkup(std::string_view text, bool ansi);

// Collects the lines written while it lives; tests read them.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    Debug::SinkId id_;
};

}  // namespace Engine
