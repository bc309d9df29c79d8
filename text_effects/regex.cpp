// PCRE2 behind the text effects' expressions.
#include "text_effects/regex.h"

// Finds the successive, non-overlapping matches of an expression in a text through PCRE2 and gives
// their positions both in bytes and in code points. A RegexInput holds the text as UTF-8 with a
// byte to code point table; the Regex constructor compiles the expression, first rewriting its
// letters when case must be ignored in Unicode mode. Matches then either jumps between occurrences
// of the leading literal or, without one, scans plainly, and both ways go through Run. Calls on
// one Regex share its match data and JIT stack, so they must not overlap in time.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace GameFramework {
namespace {

bool IsAscii(std::string_view text) {
    // Where char is signed, a byte such as 0xE5 would compare as negative without the cast and
    // pass for ASCII.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Folds ASCII letters and leaves other bytes as they are, so it can run over UTF-8 without
// shifting an offset or damaging a multi-byte character.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Escapes that stand for a class of characters; an expression with one needs Unicode mode.
bool UsesClassEscape(std::string_view pattern) {
    // Escapes are read in pairs, so an escaped backslash followed by "d" is no class escape: both
    // backslashes are stepped over and the "d" is then a plain letter.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '\\') continue;
        if (std::string_view("dDsSwWbBhHvVpPXR").find(pattern[i + 1]) != std::string_view::npos) return true;
        ++i;  // an escaped character, "\\" included
    }
    return false;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// 'a' gives 'A', 'A' gives 'a', and a character that is no ASCII letter comes back unchanged.
char OtherCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : Fold(c); }

// Copies pattern[i] up to and including the first `end` at or after from (all of it when there is none).
std::size_t CopyThrough(std::string_view pattern, std::size_t i, std::size_t from, char end,
                        std::string& out) {
    // A failed find gives npos, which min turns into the last index; the copy then runs to the end
    // and the returned index is pattern.size(), which ends the callers' loops.
    const std::size_t stop = std::min(pattern.find(end, from), pattern.size() - 1);
    out.append(pattern.substr(i, stop + 1 - i));
    return stop + 1;
}

// An escape at pattern[i] ("\d", "\p{L}", "\x{41}", "\g<name>"), copied whole; returns the index after it.
std::size_t CopyEscape(std::string_view pattern, std::size_t i, std::string& out) {
    // A lone backslash at the end is passed on as it is, and pcre2_compile then rejects the
    // expression.
    if (i + 1 >= pattern.size()) {
        out += pattern[i];
        return i + 1;
    }
    const char c = pattern[i + 1];
    // Between \Q and \E everything is literal, so a letter expanded to "[aA]" there would stand
    // for those four characters.
    if (c == 'Q') throw std::invalid_argument("Regex: \\Q is not supported with IgnoreCase in Unicode mode");
    const std::size_t next = i + 2;
    // What stands in the braces is a name or a number: expanded, "\p{L}" would become "\p{[Ll]}"
    // and no longer compile.
    if (next < pattern.size() && pattern[next] == '{' &&
        std::string_view("pPxoNgk").find(c) != std::string_view::npos)
        return CopyThrough(pattern, i, next, '}', out);
    if (next < pattern.size() && (c == 'g' || c == 'k') && (pattern[next] == '<' || pattern[next] == '\''))
        return CopyThrough(pattern, i, next + 1, pattern[next] == '<' ? '>' : '\'', out);
    out.append(pattern.substr(i, 2));
    return next;
}

// The class that opens at i (its "[" and "]" included), each letter joined by its other case; returns the
// index after it.
std::size_t CopyClass(std::string_view pattern, std::size_t i, std::string& out) {
    out += pattern[i++];
    if (i < pattern.size() && pattern[i] == '^') out += pattern[i++];
    // A "]" straight after the opening is a member of the class, but the loop below would take it
    // for the end. "[]a]" comes out as "[]aA]".
    if (i < pattern.size() && pattern[i] == ']') out += pattern[i++];
    while (i < pattern.size() && pattern[i] != ']') {
        const char k = pattern[i];
        if (k == '\\') {
            i = CopyEscape(pattern, i, out);
        } else if (k == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            // A POSIX name such as "[:alpha:]" is copied whole, so that its letters stay a name
            // and its own "]" does not end the class.
            i = CopyThrough(pattern, i, i + 2, ']', out);
        } else if (IsLetter(k) && i + 2 < pattern.size() && pattern[i + 1] == '-' &&
                   IsLetter(pattern[i + 2])) {
            const char hi = pattern[i + 2];
            out.append(pattern.substr(i, 3));
            // "a-f" becomes "a-fA-F". A range with ends of different case gets no counterpart:
            // swapping "A-z" would give "a-Z", which runs backwards and does not compile.
            if ((Fold(k) == k) == (Fold(hi) == hi))  // both ends of one case
                out += std::string{OtherCase(k), '-', OtherCase(hi)};
            i += 3;
        } else {
            out += k;
            if (IsLetter(k)) out += OtherCase(k);
            ++i;
        }
    }
    if (i < pattern.size()) out += pattern[i++];
    return i;
}

// The opening of the "(?" group at i, copied as it stands; returns the index after it. Inline options and
// the like, which could switch case folding on, are refused.
std::size_t CopyGroupOpening(std::string_view pattern, std::size_t i, std::string& out) {
    const char n = i + 2 < pattern.size() ? pattern[i + 2] : '\0';
    const char after = i + 3 < pattern.size() ? pattern[i + 3] : '\0';
    if (std::string_view(":>=!|").find(n) != std::string_view::npos && n != '\0') {
        out.append(pattern.substr(i, 3));
        return i + 3;
    }
    if (n == '<' && (after == '=' || after == '!')) {
        out.append(pattern.substr(i, 4));
        return i + 4;
    }
    // Group names keep their spelling. The search for the closing mark starts at i + 3, past the
    // opening quote of "(?'name'", which would otherwise be found as its own end.
    if (n == '<' || n == '\'' || (n == 'P' && after == '<'))
        return CopyThrough(pattern, i, i + 3, n == '\'' ? '\'' : '>', out);
    if (n == '#') return CopyThrough(pattern, i, i + 3, ')', out);
    throw std::invalid_argument("Regex: \"" + std::string(pattern) +
                                "\": this group is not supported with IgnoreCase in Unicode mode");
}

// In Unicode mode PCRE2's caseless matching also pairs "s" with U+017F and "k" with the Kelvin sign U+212A,
// while IgnoreCase folds ASCII letters only; so such an expression is compiled case-sensitively, each
// literal letter written as the class of its two cases, each letter in a class joined by its other case (a
// range of letters by the other case's range). Letters that are syntax (escapes, group names, verbs) stay;
// inline options and the like are refused.
std::string AsciiCaseClasses(std::string_view pattern) {
    // As an example, "a\d[bc]" turns into "[aA]\d[bBcC]": the escape is copied, the letter outside
    // becomes a class, and those inside are doubled in place.
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\\') {
            i = CopyEscape(pattern, i, out);
        } else if (c == '[') {
            i = CopyClass(pattern, i, out);
        } else if (c == '(' && i + 1 < pattern.size() && pattern[i + 1] == '*') {
            i = CopyThrough(pattern, i, i + 2, ')', out);
        } else if (c == '(' && i + 1 < pattern.size() && pattern[i + 1] == '?') {
            i = CopyGroupOpening(pattern, i, out);
        } else if (IsLetter(c)) {
            out += '[';
            out += c;
            out += OtherCase(c);
            out += ']';
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// PCRE2 ends the message with a zero, cutting it if need be, so the buffer reads as a C string.
std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

}  // namespace

RegexInput::RegexInput(std::string_view text) {
    // In ASCII text a byte offset is also the code point index. The table stays empty, which is
    // how CodePointAt recognises this case.
    if (IsAscii(text)) {
        utf8_.assign(text);
        length_ = static_cast<int>(utf8_.size());
        return;
    }
    // Run tells PCRE2 not to check the UTF-8 in Unicode mode, so the subject is the encoder's own
    // output. Byte offsets in matches refer to utf8_, not to the bytes passed in.
    utf8_ = Engine::Utf8::Encode(Engine::Utf8::Decode(text));
    Index();
}

RegexInput::RegexInput(std::u32string_view codePoints) {
    utf8_ = Engine::Utf8::Encode(codePoints);
    // A code point beyond ASCII takes at least two bytes, so equal sizes mean pure ASCII and no
    // table is needed.
    if (utf8_.size() == codePoints.size()) {
        length_ = static_cast<int>(utf8_.size());
        return;
    }
    Index();
}

void RegexInput::Index() {
    // One entry more than there are bytes, because a match may end at the end of the text and that
    // offset is looked up too.
    codePointOfByte_.resize(utf8_.size() + 1);
    int cp = 0;
    for (std::size_t i = 0; i < utf8_.size(); ++i) {
        // Continuation bytes (10xxxxxx) share the index of their lead byte. For "é<", the bytes C3
        // A9 3C get 0, 0, 1 and the end entry is 2.
        if ((static_cast<unsigned char>(utf8_[i]) & 0xC0) != 0x80 && i > 0) ++cp;
        codePointOfByte_[i] = cp;
    }
    length_ = utf8_.empty() ? 0 : cp + 1;
    codePointOfByte_[utf8_.size()] = length_;
}

int RegexInput::CodePointAt(std::size_t byte) const {
    if (codePointOfByte_.empty()) return static_cast<int>(byte < utf8_.size() ? byte : utf8_.size());
    return codePointOfByte_[byte < utf8_.size() ? byte : utf8_.size()];
}

// The input must be the one that was matched, as the offsets index its bytes. A group that took no
// part and a group that matched nothing both give an empty string.
std::string RegexMatch::Value(const RegexInput& input, std::size_t group) const {
    if (group >= groups.size() || !groups[group].success) return {};
    const auto& g = groups[group];
    return input.utf8().substr(g.byteStart, g.byteEnd - g.byteStart);
}

// The expression is compiled twice when it has a leading literal: anchored attempts need code compiled
// anchored, as the JIT runs only that (an anchor asked for at match time falls back to the interpreter).
struct Regex::Compiled {
    pcre2_code* code = nullptr;
    // Stays null when there is no leading literal.
    pcre2_code* anchored = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;
    // Also runs when the Regex constructor throws, since compiled_ is already built by then;
    // whatever was not yet created is still null and skipped.
    ~Compiled() {
        if (jitStack) pcre2_jit_stack_free(jitStack);
        if (context) pcre2_match_context_free(context);
        if (data) pcre2_match_data_free(data);
        if (anchored) pcre2_code_free(anchored);
        if (code) pcre2_code_free(code);
    }
};

// Throws std::invalid_argument for an expression that cannot be compiled. A leading literal is a
// promise that each match begins with it: Matches tries no other places, so a match starting
// differently would be missed.
Regex::Regex(std::string pattern, RegexOptions options, std::string leadingLiteral)
    : pattern_(std::move(pattern)),
      options_(options),
      literal_(std::move(leadingLiteral)),
      compiled_(std::make_unique<Compiled>()) {
    // Without a class escape the expression runs in byte mode, where PCRE2 treats each byte as one
    // character.
    unicode_ = UsesClassEscape(pattern_);
    const bool caseless = (options_ & RegexOptions::IgnoreCase) == RegexOptions::IgnoreCase;
    const std::string source = caseless && unicode_ ? AsciiCaseClasses(pattern_) : pattern_;
    std::uint32_t flags = 0;
    if (caseless && !unicode_) flags |= PCRE2_CASELESS;
    if ((options_ & RegexOptions::Singleline) == RegexOptions::Singleline) flags |= PCRE2_DOTALL;
    // PCRE2_UCP makes "\d" and "\w" follow Unicode properties instead of ASCII. The pattern must
    // be valid UTF-8 here, because its check is switched off.
    if (unicode_) flags |= PCRE2_UTF | PCRE2_UCP | PCRE2_NO_UTF_CHECK;
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(cc, PCRE2_NEWLINE_LF);  // "." stops at a line feed only, as the markup expects
    auto compile = [&](std::uint32_t extra) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                         flags | extra, &error, &offset, cc);
        if (!code) {
            // Nothing else owns the compile context, so it is freed before the throw. The reported
            // offset counts in source, which is longer than the quoted pattern_ if letters were
            // expanded.
            pcre2_compile_context_free(cc);
            throw std::invalid_argument("Regex: cannot compile \"" + pattern_ + "\" at " +
                                        std::to_string(offset) + ": " + ErrorText(error));
        }
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without a JIT the interpreter runs it
        return code;
    };
    compiled_->code = compile(0);
    if (!literal_.empty()) compiled_->anchored = compile(PCRE2_ANCHORED);
    pcre2_compile_context_free(cc);
    // Sized by the capture groups of code; anchored comes from the same source and has the same
    // groups, so one block serves both.
    compiled_->data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    compiled_->context = pcre2_match_context_create(nullptr);
    if (!compiled_->data || !compiled_->context) throw std::bad_alloc();
    // The limits turn runaway backtracking into an error code, which Run returns as Failed,
    // instead of a long stall.
    pcre2_set_match_limit(compiled_->context, kMatchLimit);
    pcre2_set_depth_limit(compiled_->context, kDepthLimit);
    pcre2_set_heap_limit(compiled_->context, kHeapLimitKiB);
    compiled_->jitStack = pcre2_jit_stack_create(std::size_t{32} * 1024, std::size_t{1024} * 1024, nullptr);
    // With a null callback PCRE2 takes the last argument as the stack itself. If the stack could
    // not be created, matching uses PCRE2's default one.
    if (compiled_->jitStack) pcre2_jit_stack_assign(compiled_->context, nullptr, compiled_->jitStack);
    // FindLiteral folds the subject's bytes only, so the literal has to be in lower case
    // beforehand.
    if ((options_ & RegexOptions::IgnoreCase) == RegexOptions::IgnoreCase)
        for (auto& c : literal_) c = Fold(c);
}

// Defaulted here because destroying compiled_ needs the full definition of Compiled.
Regex::~Regex() = default;

Regex::Attempt Regex::Run(const RegexInput& input, std::size_t start, bool anchored,
                          RegexMatch& match) const {
    const std::string& subject = input.utf8();
    pcre2_code* code = anchored && compiled_->anchored ? compiled_->anchored : compiled_->code;
    const std::uint32_t options =
        (anchored && !compiled_->anchored ? PCRE2_ANCHORED : 0) | (unicode_ ? PCRE2_NO_UTF_CHECK : 0);
    // The whole subject is passed along with an offset, not a cut-off tail, so lookbehinds and
    // "\b" still see the text before start.
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                               options, compiled_->data, compiled_->context);
    if (rc == PCRE2_ERROR_NOMATCH) return Attempt::NoMatch;
    if (rc < 0) {
        // Logged once per Regex; later failures return Failed without a message.
        if (!reported_) {
            reported_ = true;
            Engine::Debug::LogError("Regex: matching \"" + pattern_ + "\" stopped at byte " +
                                    std::to_string(start) + " of a text of " +
                                    std::to_string(subject.size()) + ": " + ErrorText(rc) +
                                    "; the rest of the text counts as holding no match");
        }
        return Attempt::Failed;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(compiled_->data);
    const std::uint32_t pairs = pcre2_get_ovector_count(compiled_->data);
    std::uint32_t groups = 0;
    pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    // Sized by the expression, not by this match, so a group that took no part still has an entry,
    // with success left false.
    match.groups.assign(groups + 1, RegexGroup{});
    for (std::size_t g = 0; g <= groups && g < pairs; ++g) {
        if (ov[2 * g] == PCRE2_UNSET) continue;
        auto& out = match.groups[g];
        out.success = true;
        out.byteStart = ov[2 * g];
        out.byteEnd = ov[2 * g + 1];
        out.index = input.CodePointAt(out.byteStart);
        // In "é<b>" a match of "<b>" covers bytes 2 to 5, which gives index 1 and length 3.
        out.length = input.CodePointAt(out.byteEnd) - out.index;
    }
    return Attempt::Match;
}

std::size_t Regex::FindLiteral(const std::string& subject, std::size_t from) const {
    const bool fold = (options_ & RegexOptions::IgnoreCase) == RegexOptions::IgnoreCase;
    const std::size_t n = subject.size(), m = literal_.size();
    const char first = literal_[0];
    // When the first byte has no case, as with "<", std::string::find can jump to candidates; a
    // letter under IgnoreCase has to be compared byte by byte.
    const bool search = !fold || !(first >= 'a' && first <= 'z');  // a byte with no case to look for
    for (std::size_t i = from; i + m <= n; ++i) {
        if (search) {
            i = subject.find(first, i);
            // The loop condition was checked before the jump, so the room for the literal is
            // checked again.
            if (i == std::string::npos || i + m > n) break;
        } else if (Fold(subject[i]) != first) {
            continue;
        }
        std::size_t k = 1;
        while (k < m && (fold ? Fold(subject[i + k]) : subject[i + k]) == literal_[k]) ++k;
        if (k == m) return i;
    }
    return std::string::npos;
}

// Appends to out without clearing it. False means an attempt failed, and the matches found before
// it stay in out.
bool Regex::Matches(const RegexInput& input, std::vector<RegexMatch>& out) const {
    if (literal_.empty()) return MatchesPlain(input, out);
    const std::string& subject = input.utf8();
    const bool singleline = (options_ & RegexOptions::Singleline) == RegexOptions::Singleline;
    std::size_t pos = 0;
    while (pos < subject.size()) {
        const std::size_t start = FindLiteral(subject, pos);
        if (start == std::string::npos) break;
        RegexMatch match;
        switch (Run(input, start, true, match)) {
            case Attempt::Failed: return false;
            case Attempt::Match:
                // Searching resumes behind the match; after an empty one it moves on by a byte, or
                // the same literal would be found forever.
                pos = match.groups[0].byteEnd > start ? match.groups[0].byteEnd : start + 1;
                out.push_back(std::move(match));
                break;
            // The rest of the line, or with Singleline the rest of the text, is given up after one
            // miss. This suits expressions like "<b>(.*?)</b>": if no "</b>" follows the first
            // "<b>" on a line, none follows a later one there. A leading literal should go only
            // with expressions of which that holds.
            case Attempt::NoMatch: {
                if (singleline) return true;
                const std::size_t feed = subject.find('\n', start);
                if (feed == std::string::npos) return true;
                pos = feed + 1;
                break;
            }
        }
    }
    return true;
}

// The result does not show whether the search was stopped; a caller that must know needs the
// overload returning bool.
std::vector<RegexMatch> Regex::Matches(const RegexInput& input) const {
    std::vector<RegexMatch> out;
    Matches(input, out);
    return out;
}

bool Regex::MatchesPlain(const RegexInput& input, std::vector<RegexMatch>& out) const {
    const std::string& subject = input.utf8();
    std::size_t pos = 0;
    // The end of the text is tried as well, since an empty match can lie there: "a*" on "b"
    // matches at 0 and at 1.
    while (pos <= subject.size()) {
        RegexMatch match;
        const Attempt attempt = Run(input, pos, false, match);
        if (attempt == Attempt::Failed) return false;
        if (attempt == Attempt::NoMatch) return true;
        std::size_t next = match.groups[0].byteEnd;
        if (next == match.groups[0].byteStart) {  // an empty match: step over one character
            next = next + 1;
            // In Unicode mode the next attempt must start on a character boundary, as PCRE2 is
            // told not to check, so continuation bytes are skipped.
            while (unicode_ && next < subject.size() &&
                   (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80)
                ++next;
        }
        out.push_back(std::move(match));
        pos = next;
    }
    return true;
}

}  // namespace GameFramework
