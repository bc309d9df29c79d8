// Which quad of a rich text's mesh a character of the text owns: the drawn index d(i), read from the matches
// of the rich text's tag expressions.
#pragma once
#include <cstdint>
#include <vector>

#include "text_effects/regex.h"

namespace GameFramework {

// d(i) counts the quads that the characters before index i draw. A character draws nothing when it lies in
// the opening or the closing tag of a match of a style expression (colour, bold, italic, size) or in a quad
// tag after the tag's first character; the first character of a quad tag draws the tag's one quad; white
// space (a match of the white-space expression) outside those tags draws nothing; every other character draws
// one quad, so it owns the vertices 6·d(i) to 6·d(i)+5 of the text's triangle list. A character that several
// tags claim, and white space inside a tag, counts once (as part of the tag).
class DrawnIndex {
public:
    // styleMatches: the matches of each style expression (groups 1 and 3 are the tags); quadMatches: the quad
    // tags; space: the white-space expression, run over the whole text.
    void Build(const RegexInput& input, const std::vector<const std::vector<RegexMatch>*>& styleMatches,
               const std::vector<RegexMatch>& quadMatches, const Regex& space);

    // d(i) for 0 <= i <= length; clamped outside.
    int At(int index) const;
    int length() const { return static_cast<int>(drawnBefore_.size()) - 1; }

private:
    enum Role : std::uint8_t { Drawn = 0, Tag = 1, QuadStart = 2, Space = 3 };
    std::vector<std::uint8_t> roles_;
    std::vector<int> drawnBefore_{0};
    std::vector<RegexMatch> spaces_;
};

}  // namespace GameFramework
