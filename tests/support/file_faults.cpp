// The file-operation faults of the tests, on the engine's file seam.
#include "tests/support/file_faults.h"

namespace TestSupport {

namespace {
// The match compares characters, not folders: the tail "b.txt" fits "a/b.txt" and also "a/ab.txt",
// and an empty tail fits every path.
bool Matches(const std::string& path, std::string_view tail) { return path.ends_with(tail); }
}  // namespace

FileFaults::FileFaults() {
    // The hook captures a bare pointer to this object, so it has to be taken out before the object
    // goes; the destructor does that.
    Engine::SetFileFaultForTests(
        [this](Engine::FileOp op, const std::filesystem::path& path) { return Decide(op, path); });
}

FileFaults::~FileFaults() { Engine::SetFileFaultForTests(nullptr); }

FileFaults& FileFaults::Fail(Rule rule) {
    m_Rules.push_back({std::move(rule)});
    return *this;
}

std::string FileFaults::Normal(const std::filesystem::path& path) {
    // The clean-up is lexical and follows no links: "a/./b/" becomes "a/b". The size check below
    // keeps a lone "/" from being emptied.
    std::string text = path.lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Returns 0 to let the operation through, or the error of the first added rule that is due.
int FileFaults::Decide(Engine::FileOp op, const std::filesystem::path& path) {
    const std::string normal = Normal(path);
    int error = 0;
    for (auto& armed : m_Rules) {
        if (armed.rule.op != op || !Matches(normal, armed.rule.tail)) continue;
        // A matching rule counts the call even when an earlier rule has already set the error.
        // With skip 1 and times 2, n = 0 passes, 1 and 2 fail, and 3 passes again.
        const int n = armed.matched++;
        if (error == 0 && n >= armed.rule.skip &&
            (armed.rule.times < 0 || n < armed.rule.skip + armed.rule.times))
            error = armed.rule.error;
    }
    m_Seen.push_back({op, normal, error != 0});
    return error;
}

int FileFaults::Failures(Engine::FileOp op, std::string_view tail) const {
    int n = 0;
    for (const auto& seen : m_Seen) n += seen.failed && seen.op == op && Matches(seen.path, tail);
    return n;
}

int FileFaults::First(Engine::FileOp op, std::string_view tail) const {
    for (size_t i = 0; i < m_Seen.size(); ++i)
        if (m_Seen[i].op == op && Matches(m_Seen[i].path, tail)) return static_cast<int>(i);
    return -1;
}

int FileFaults::Last(Engine::FileOp op, std::string_view tail) const {
    // The test reads i before lowering it, so the unsigned index stops at 0 and an empty log gives
    // -1.
    for (size_t i = m_Seen.size(); i-- > 0;)
        if (m_Seen[i].op == op && Matches(m_Seen[i].path, tail)) return static_cast<int>(i);
    return -1;
}

const char* FileFaults::Name(Engine::FileOp op) {
    switch (op) {
        case Engine::FileOp::Open: return "open";
        case Engine::FileOp::Write: return "write";
        case Engine::FileOp::Sync: return "sync";
        case Engine::FileOp::Rename: return "rename";
        case Engine::FileOp::Unlink: return "unlink";
    }
    return "?";
}

}  // namespace TestSupport
