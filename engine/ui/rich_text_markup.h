// Where the rich-text tags of a text lie: paired style tags and quad tags, found the way the rich-text
// markup's regular expressions find them, so the drawn characters are known before the text is laid out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The markup of a text of code points, found as each of these expressions finds it on its own (left to right
// without overlap, ASCII letters in any case, "." any character but a line feed):
//   "(<color=.*?>)(.*?)(</color>)"   "(<b>)(.*?)(</b>)"   "(<i>)(.*?)(</i>)"   "(<size=.*?>)(.*?)(</size>)"
//   "<quad .*?>"
// So a style tag counts only together with the first closing tag of its kind after it on the same line; an
// opening tag without one, or a second opening tag of the same kind before it, is text. A code point that
// lies in an opening or closing tag of a pair or in a quad tag is a tag and draws nothing, except that the
// first code point of a quad tag draws the tag's one quad (also where another tag's text covers it). Tags of
// different kinds may overlap; a code point that several claim is one tag character.
//
// Scanning takes time linear in the text's length, however unbalanced its tags are.
class RichTextMarkup {
public:
    enum class Kind : std::uint8_t { Color = 0, Bold = 1, Italic = 2, Size = 3 };
    enum class Role : std::uint8_t { Text = 0, Tag = 1, QuadStart = 2 };

    // Code-point ranges [start, end) of the opening and the closing tag.
    struct Pair {
        Kind kind;
        int openStart, openEnd, closeStart, closeEnd;
    };
    struct QuadTag {
        int start, end;
    };

    static RichTextMarkup Scan(std::u32string_view text);

    // Every pair of every kind: the colour pairs in text order, then bold, italic and size.
    const std::vector<Pair>& pairs() const { return pairs_; }
    const std::vector<QuadTag>& quads() const { return quads_; }
    Role role(std::size_t index) const { return index < roles_.size() ? roles_[index] : Role::Text; }
    const std::vector<Role>& roles() const { return roles_; }

    // The value of an opening tag that has one ("red" of "<color=red>"): the text between "=" and ">".
    static std::u32string_view Value(std::u32string_view text, const Pair& pair);

private:
    std::vector<Pair> pairs_;
    std::vector<QuadTag> quads_;
    std::vector<Role> roles_;
};

}  // namespace Engine
