// Lays out a text with a font's fixed metrics: rich-text tags, wrapping, alignment; one quad per drawn
// character.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/font.h"
#include "engine/ui/vertex_helper.h"

namespace Engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextGenerationSettings {
    std::shared_ptr<Font> font;
    Color color = Color::white();
    int fontSize = 14;
    float lineSpacing = 1;
    bool richText = true;
    float scaleFactor = 1;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // The box the text is laid out in, placed around the origin by the pivot (a rect transform's rect).
    Vector2 generationExtents{};
    Vector2 pivot{0.5f, 0.5f};
};

// One entry per code point of the input text.
struct UICharInfo {
    Vector2 cursorPos{};  // pen position before the character: x, and the top of its line
    float charWidth = 0;  // advance; 0 for characters inside tags
    int quadIndex =
        -1;  // the drawn quad (vertices 4 * quadIndex ...), or -1 when the character draws nothing
};

struct UILineInfo {
    int startCharIdx = 0;  // code-point index of the line's first character
    float height = 0;
    float topY = 0;
};

// Layout rules, all deterministic:
// - With rich text on, the tags are where RichTextMarkup finds them: a <b>, <i>, <color=..> or <size=..>
//   tag together with the first closing tag of its kind later on its line (names in any case) draws
//   nothing, also when its value is no colour or no size in (0, 65536] (the style then stays); any other tag
//   text is drawn as characters. A <quad size=.. x=.. y=.. width=.. height=..> tag (up to the first ">", a
//   trailing "/" allowed, unknown attributes ignored) draws one square quad of edge size (default: the
//   current size; a size beyond 65536 is ignored) with texture rectangle x, y, width, height.
// - White space (as \s with Unicode properties) draws nothing but advances; "\n" breaks the line.
// - Every other character draws one quad: its advance wide and the current size high, bottoms on a line's
//   common base (the line's largest size below its top), vertices upper-left, upper-right, lower-right,
//   lower-left.
// - A line is as high as its largest size times lineHeight / fontSize of the font, times lineSpacing.
// - Wrap breaks after the last white space that fits, or inside a word longer than the width; a box width of
//   zero or less does not wrap. Truncate keeps only the lines that fit the box height entirely.
// - Lines align within the box by textAnchor; trailing white space does not count for the line width.
class TextGenerator {
public:
    // False when the settings carry no font (nothing is generated then).
    bool Populate(std::string_view text, const TextGenerationSettings& settings);

    const std::vector<UIVertex>& verts() const { return verts_; }
    const std::vector<UICharInfo>& characters() const { return characters_; }
    const std::vector<UILineInfo>& lines() const { return lines_; }
    int characterCount() const { return static_cast<int>(characters_.size()); }
    int characterCountVisible() const { return static_cast<int>(verts_.size() / 4); }
    int vertexCount() const { return static_cast<int>(verts_.size()); }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // The box around every drawn quad (zero when nothing is drawn).
    Rect rectExtents() const { return extents_; }

    // The width of the widest line without wrapping, and the height with the settings' wrapping.
    float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
    float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

private:
    std::vector<UIVertex> verts_;
    std::vector<UICharInfo> characters_;
    std::vector<UILineInfo> lines_;
    Rect extents_{};
    float totalHeight_ = 0;
    float widestLine_ = 0;
};

}  // namespace Engine
