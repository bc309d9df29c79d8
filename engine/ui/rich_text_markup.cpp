// Rich-text tag scanning in one forward pass per expression.
#include "engine/ui/rich_text_markup.h"

namespace Engine {
namespace {

char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

// Whether literal (lower case ASCII) starts at index i, ASCII letters in any case.
bool StartsAt(std::u32string_view text, std::size_t i, std::u32string_view literal) {
    if (i > text.size() || text.size() - i < literal.size()) return false;
    for (std::size_t k = 0; k < literal.size(); ++k)
        if (Lower(text[i + k]) != literal[k]) return false;
    return true;
}

// The first index at or after a position where literal starts (the text's size when there is none). Asked
// for positions that never decrease, it reuses its last answer while it still holds, so the queries of one
// scan read every code point about once.
class Finder {
public:
    Finder(std::u32string_view text, std::u32string_view literal) : text_(text), literal_(literal) {}
    std::size_t Next(std::size_t from) {
        if (known_ && from >= asked_ && from <= found_) return found_;
        std::size_t i = from;
        while (i < text_.size() && !StartsAt(text_, i, literal_)) ++i;
        known_ = true;
        asked_ = from;
        found_ = i < text_.size() ? i : text_.size();
        return found_;
    }

private:
    std::u32string_view text_, literal_;
    bool known_ = false;
    std::size_t asked_ = 0, found_ = 0;
};

struct PairSyntax {
    RichTextMarkup::Kind kind;
    std::u32string_view open;  // "<color=" takes a value up to the next ">", "<b>" is the whole tag
    bool valued;
    std::u32string_view close;
};

constexpr PairSyntax kPairs[] = {
    {RichTextMarkup::Kind::Color, U"<color=", true, U"</color>"},
    {RichTextMarkup::Kind::Bold, U"<b>", false, U"</b>"},
    {RichTextMarkup::Kind::Italic, U"<i>", false, U"</i>"},
    {RichTextMarkup::Kind::Size, U"<size=", true, U"</size>"},
};

// "(<open.*?>)(.*?)(</close>)": from an opening tag, its value runs to the first ">" and the content to the
// first closing tag, neither across a line feed. Trying a later ">" for the value only leaves less text for
// the content, so the first is the only one that can match.
void ScanPairs(std::u32string_view text, const PairSyntax& syntax, std::vector<RichTextMarkup::Pair>& out) {
    Finder opens(text, syntax.open), closes(text, syntax.close), ends(text, U">"), feeds(text, U"\n");
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t s = opens.Next(pos);
        if (s >= n) break;
        const std::size_t lineEnd = feeds.Next(s);
        std::size_t openEnd = s + syntax.open.size();
        if (syntax.valued) {
            const std::size_t gt = ends.Next(openEnd);
            if (gt >= lineEnd) {
                pos = s + 1;
                continue;
            }
            openEnd = gt + 1;
        }
        const std::size_t c = closes.Next(openEnd);
        if (c >= lineEnd) {
            pos = s + 1;
            continue;
        }
        const std::size_t closeEnd = c + syntax.close.size();
        out.push_back({syntax.kind, static_cast<int>(s), static_cast<int>(openEnd), static_cast<int>(c),
                       static_cast<int>(closeEnd)});
        pos = closeEnd;
    }
}

// "<quad .*?>": up to the first ">" on the same line.
void ScanQuads(std::u32string_view text, std::vector<RichTextMarkup::QuadTag>& out) {
    Finder opens(text, U"<quad "), ends(text, U">"), feeds(text, U"\n");
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t s = opens.Next(pos);
        if (s >= n) break;
        const std::size_t gt = ends.Next(s + 6);
        if (gt >= feeds.Next(s)) {
            pos = s + 1;
            continue;
        }
        out.push_back({static_cast<int>(s), static_cast<int>(gt + 1)});
        pos = gt + 1;
    }
}

}  // namespace

RichTextMarkup RichTextMarkup::Scan(std::u32string_view text) {
    RichTextMarkup m;
    for (const auto& syntax : kPairs) ScanPairs(text, syntax, m.pairs_);
    ScanQuads(text, m.quads_);
    m.roles_.assign(text.size(), Role::Text);
    auto mark = [&](int from, int to) {
        for (int k = from; k < to; ++k)
            if (m.roles_[static_cast<std::size_t>(k)] == Role::Text)
                m.roles_[static_cast<std::size_t>(k)] = Role::Tag;
    };
    for (const auto& p : m.pairs_) {
        mark(p.openStart, p.openEnd);
        mark(p.closeStart, p.closeEnd);
    }
    for (const auto& q : m.quads_) {
        m.roles_[static_cast<std::size_t>(q.start)] = Role::QuadStart;
        mark(q.start + 1, q.end);
    }
    return m;
}

// Only the opening tag is searched, so asking every pair costs the length of the tags, not of the text.
std::u32string_view RichTextMarkup::Value(std::u32string_view text, const Pair& pair) {
    const std::u32string_view open =
        text.substr(static_cast<std::size_t>(pair.openStart),
                    static_cast<std::size_t>(pair.openEnd) - static_cast<std::size_t>(pair.openStart));
    const std::size_t eq = open.find(U'=');
    if (eq == std::u32string_view::npos) return {};
    return open.substr(eq + 1, open.size() - eq - 2);  // up to the closing ">"
}

}  // namespace Engine
