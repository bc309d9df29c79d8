// Fails chosen file operations of the code under test (rename, unlink, write, sync, open) on paths that end
// in a chosen tail, from a chosen matching call on, and keeps every operation it saw in order.
#pragma once
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/file_fault.h"

namespace TestSupport {

class FileFaults {
public:
    struct Rule {
        Engine::FileOp op;
        std::string tail;  // the path (without a trailing "/") ends in it
        int skip = 0;      // matching calls let through before the first failure
        int times = -1;    // failures, then the calls go through again; -1: every one
        int error = EIO;
    };
    struct Seen {
        Engine::FileOp op;
        std::string path;
        bool failed;
    };

    // Installed while it lives; the statics' reset also removes it.
    FileFaults();
    ~FileFaults();
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    FileFaults& Fail(Rule rule);
    // How many operations of that kind on paths ending in tail were failed.
    int Failures(Engine::FileOp op, std::string_view tail) const;
    const std::vector<Seen>& Log() const { return m_Seen; }
    // Position in Log() of the first operation of that kind on a path ending in tail, or -1.
    int First(Engine::FileOp op, std::string_view tail) const;
    int Last(Engine::FileOp op, std::string_view tail) const;

    static std::string Normal(const std::filesystem::path& path);
    static const char* Name(Engine::FileOp op);

private:
    int Decide(Engine::FileOp op, const std::filesystem::path& path);

    struct Armed {
        Rule rule;
        int matched = 0;
    };
    std::vector<Armed> m_Rules;
    std::vector<Seen> m_Seen;
};

}  // namespace TestSupport
