// Text layout.
#include "engine/ui/text_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/strings.h"
#include "engine/core/utf8.h"
#include "engine/ui/color_utility.h"
#include "engine/ui/rich_text_markup.h"

namespace Engine {
namespace {

// Turns a string into positioned quads in stages that share one index space, the code points of
// the input. Tokenize makes one item per code point with its kind, size, colour and advance;
// BreakLines cuts the items into ranges; MeasureLines gives each range its width and height.
// Populate then drops lines that do not fit, aligns the rest and writes vertices, character and
// line info. The preferred-size calls run the same path with overflow switched on and read the
// totals it leaves in the generator.
enum class Kind { Glyph, Space, Newline, Quad, Tag };

// A size tag or a quad's size beyond this is unreadable, so a text of one stays within finite coordinates.
constexpr float kLargestSize = 65536;

// The defaults describe a tag character: no advance and nothing drawn. Tokenize fills in the rest
// for other kinds, and a quad's texture rectangle starts as the full 0 to 1 square.
struct Item {
    int src = 0;
    Kind kind = Kind::Tag;
    float advance = 0;
    float size = 0;
    Color color;
    Rect uv{0, 0, 1, 1};
};

// Accepts a number only when it fills the whole value after one matching pair of quotes is
// removed: "30" in quotes gives 30, while 30px is refused. Use out only when the result is true,
// because a refused value such as 30px may already have written 30 to it.
bool ParseNumber(std::string_view s, float& out) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A quad tag's attributes ("quad size=30 x=0 y=0 width=1 height=1/", the text between "<" and ">"): the
// square's edge (default: the current size) and its texture rectangle; unknown or unreadable attributes are
// ignored.
void ReadQuad(std::string_view content, Item& item) {
    // Skips the four letters of the tag name, whatever their case.
    std::string_view attrs = content.substr(4);
    if (!attrs.empty() && attrs.back() == '/') attrs.remove_suffix(1);
    while (!attrs.empty()) {
        // Attributes are split at single spaces. Two spaces in a row give an empty piece, which
        // has no equals sign and is skipped.
        const size_t space = attrs.find(' ');
        const std::string_view attr = attrs.substr(0, space);
        attrs = space == std::string_view::npos ? std::string_view{} : attrs.substr(space + 1);
        const size_t eq = attr.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key = AsciiLower(attr.substr(0, eq));
        float v;
        if (!ParseNumber(attr.substr(eq + 1), v)) continue;
        if (key == "size" && v > 0 && v <= kLargestSize)
            item.size = v;
        else if (key == "x")
            item.uv.x = v;
        else if (key == "y")
            item.uv.y = v;
        else if (key == "width")
            item.uv.width = v;
        else if (key == "height")
            item.uv.height = v;
    }
    // Set after the loop, since a size attribute may have replaced the inherited size; an advance
    // equal to the size makes the quad square.
    item.advance = item.size;
}

// The colour and the size of each code point inside a colour or a size pair with a readable value.
void ReadStyles(const std::u32string& cps, const RichTextMarkup& markup, std::vector<Color>& colors,
                std::vector<float>& sizes) {
    for (const auto& pair : markup.pairs()) {
        if (pair.kind != RichTextMarkup::Kind::Color && pair.kind != RichTextMarkup::Kind::Size) continue;
        const std::string value = Utf8::Encode(RichTextMarkup::Value(cps, pair));
        if (pair.kind == RichTextMarkup::Kind::Color) {
            Color c;
            if (!ColorUtility::TryParseHtmlString(Unquoted(value), c)) continue;
            // The range takes in the opening and closing tags themselves. Their sizes matter even
            // though they draw nothing: MeasureLines can take a line's height from such an item.
            for (int k = pair.openStart; k < pair.closeEnd; ++k) colors[static_cast<size_t>(k)] = c;
        } else if (pair.kind == RichTextMarkup::Kind::Size) {
            float size;
            if (!ParseNumber(value, size) || size <= 0 || size > kLargestSize) continue;
            for (int k = pair.openStart; k < pair.closeEnd; ++k) sizes[static_cast<size_t>(k)] = size;
        }
    }
}

// The tags are where RichTextMarkup finds them. A pair whose value is no colour (or no positive size) leaves
// the style as it is; its tags still draw nothing. Pairs of one kind never overlap, so each code point takes
// the colour and the size of the one pair of each kind around it, if any.
std::vector<Item> Tokenize(const std::u32string& cps, const TextGenerationSettings& s) {
    const float baseSize = static_cast<float>(s.fontSize);
    // One item per code point, tags included, so an item's index, its src and its entry in the
    // character info agree.
    std::vector<Item> items(cps.size());
    std::vector<Color> colors;
    std::vector<float> sizes;
    RichTextMarkup markup;
    if (s.richText) {
        markup = RichTextMarkup::Scan(cps);
        colors.assign(cps.size(), s.color);
        sizes.assign(cps.size(), baseSize);
        ReadStyles(cps, markup, colors, sizes);
    }
    // Moves only forward over the quads while i grows, which relies on the markup listing them in
    // text order.
    size_t quad = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        Item& it = items[i];
        it.src = static_cast<int>(i);
        it.size = s.richText ? sizes[i] : baseSize;
        it.color = s.richText ? colors[i] : s.color;
        const char32_t cp = cps[i];
        switch (markup.role(i)) {
            case RichTextMarkup::Role::Tag: it.kind = Kind::Tag; continue;
            case RichTextMarkup::Role::QuadStart: {
                while (markup.quads()[quad].start != static_cast<int>(i)) ++quad;
                const auto& q = markup.quads()[quad];
                it.kind = Kind::Quad;
                // Passes the text between the angle brackets. For a tag of 7 code points, <quad/>,
                // this takes 5 from i + 1, giving quad/. The encoded string is a temporary that
                // lives until the call returns, so ReadQuad must not keep views into it.
                ReadQuad(Utf8::Encode(std::u32string_view(cps).substr(
                             i + 1, static_cast<size_t>(q.end - q.start) - 2)),
                         it);
                continue;
            }
            case RichTextMarkup::Role::Text: break;
        }
        // Tested before white space, which a line feed also is; as a space it would advance the
        // pen and not end the line.
        if (cp == '\n') {
            it.kind = Kind::Newline;
        } else if (Utf8::IsWhiteSpace(cp)) {
            it.kind = Kind::Space;
            it.advance = s.font->GetAdvance(cp, it.size);
        } else {
            it.kind = Kind::Glyph;
            it.advance = s.font->GetAdvance(cp, it.size);
            it.uv = s.font->GetUV(cp);
        }
    }
    return items;
}

bool Draws(Kind k) { return k == Kind::Glyph || k == Kind::Quad; }

struct Line {
    size_t start = 0, end = 0;  // item range
    float width = 0, maxSize = 0, advance = 0;
};

// Splits the items into lines: at line feeds, and where wrapping needs a break.
std::vector<Line> BreakLines(const std::vector<Item>& items, float maxWidth, bool wrap) {
    std::vector<Line> lines;
    // lastBreak is the index just after the latest space on the current line. When it equals
    // start, the line has no place to break between words.
    size_t start = 0, lastBreak = 0;
    float pen = 0;
    auto widthOf = [&](size_t from, size_t to) {
        float w = 0;
        for (size_t k = from; k < to; ++k) w += items[k].advance;
        return w;
    };
    auto hasDrawn = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            if (Draws(items[k].kind)) return true;
        return false;
    };
    auto close = [&](size_t end) {
        lines.push_back({start, end});
        start = end;
        lastBreak = end;
    };
    for (size_t k = 0; k < items.size(); ++k) {
        const Item& it = items[k];
        if (it.kind == Kind::Newline) {
            // The line feed belongs to the line it ends, so the next line starts one item later.
            close(k + 1);
            pen = 0;
            continue;
        }
        if (it.kind == Kind::Tag) continue;
        if (it.kind == Kind::Space) {
            // Spaces never cause a wrap themselves. They may run past the edge, and MeasureLines
            // leaves them out of the width when they end the line.
            pen += it.advance;
            lastBreak = k + 1;
            continue;
        }
        // The small tolerance keeps rounding in the summed advances from wrapping a line that fits
        // exactly.
        if (wrap && pen + it.advance > maxWidth + 1e-4f) {
            // Moves the unfinished word to a new line and measures again what has moved. With a
            // width of 50, letters of 10 and a space of 5, "aaa bbb" overflows at the second b (45
            // + 10); the line closes after the space and pen becomes 10, the first b.
            if (lastBreak > start) {
                close(lastBreak);
                pen = widthOf(start, k);
            }
            // Still too wide, so the word itself is split before this item. The hasDrawn test lets
            // one character wider than the box stay on its line; without it, an empty line would
            // be closed ahead of such a character.
            if (pen + it.advance > maxWidth + 1e-4f && hasDrawn(start, k)) {
                close(k);
                pen = 0;
            }
        }
        pen += it.advance;
    }
    // Added even when its range is empty, so an empty text has one line and a text ending in a
    // line feed has an empty last line.
    lines.push_back({start, items.size()});
    return lines;
}

// Each line's width (without the spaces and tags that end it), its largest size (that of the line before
// for a line that draws nothing) and its advance; returns the widest line's width.
float MeasureLines(std::vector<Line>& lines, const std::vector<Item>& items,
                   const TextGenerationSettings& s) {
    const float ratio = s.font->lineHeight() / static_cast<float>(s.font->fontSize());
    float lastSize = static_cast<float>(s.fontSize);
    float widest = 0;
    for (auto& line : lines) {
        size_t trimmed = line.end;
        while (trimmed > line.start &&
               (items[trimmed - 1].kind == Kind::Space || items[trimmed - 1].kind == Kind::Tag ||
                items[trimmed - 1].kind == Kind::Newline))
            --trimmed;
        for (size_t k = line.start; k < line.end; ++k) {
            const Item& it = items[k];
            if (k < trimmed) line.width += it.advance;
            // Spaces count towards the height even at the end of a line, where they do not count
            // towards the width; tags and line feeds count for neither.
            if (Draws(it.kind) || it.kind == Kind::Space) line.maxSize = std::max(line.maxSize, it.size);
        }
        // A line holding only tags or a line feed takes the size of its first item. A line with no
        // items takes the size of the item that ended the line before, or the base size when the
        // text is empty.
        if (line.maxSize == 0) line.maxSize = line.start < line.end ? items[line.start].size : lastSize;
        lastSize = line.end > 0 && line.end <= items.size() ? items[line.end - 1].size : lastSize;
        // A largest size of 20 with a font ratio of 1.125 and a line spacing of 2 gives an advance
        // of 45.
        line.advance = line.maxSize * ratio * s.lineSpacing;
        widest = std::max(widest, line.width);
    }
    return widest;
}

// The quad of a drawn item, its corners from the top left clockwise.
void PushQuad(std::vector<UIVertex>& verts, const Item& it, float left, float top, float right,
              float bottom) {
    const Color32 c = Color32::From(it.color);
    const Rect uv = it.uv;
    auto vert = [&](float x, float y, float u, float v) {
        UIVertex vx;
        vx.position = {x, y, 0};
        vx.color = c;
        vx.uv0 = {u, v, 0, 0};
        verts.push_back(vx);
    };
    // The top corners take the larger v, as y and v both grow upwards here.
    vert(left, top, uv.x, uv.y + uv.height);
    vert(right, top, uv.x + uv.width, uv.y + uv.height);
    vert(right, bottom, uv.x + uv.width, uv.y);
    vert(left, bottom, uv.x, uv.y);
}

// The box around the drawn quads.
struct Bounds {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    void Add(float left, float top, float right, float bottom) {
        // The first quad replaces the zeros instead of being merged with them; otherwise the box
        // would always reach to the origin.
        if (!any) {
            minX = left, maxX = right, minY = bottom, maxY = top;
            any = true;
        } else {
            minX = std::min(minX, left), maxX = std::max(maxX, right);
            minY = std::min(minY, bottom), maxY = std::max(maxY, top);
        }
    }
};

}  // namespace

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& s) {
    // Old results go before the font check, so a failed call leaves an empty layout and zero
    // sizes, not those of the previous text.
    verts_.clear();
    characters_.clear();
    lines_.clear();
    extents_ = {};
    totalHeight_ = 0;
    widestLine_ = 0;
    if (!s.font) return false;

    const std::u32string cps = Utf8::Decode(text);
    const std::vector<Item> items = Tokenize(cps, s);
    characters_.resize(cps.size());
    // Widths are stored for every character before any line is dropped. Characters on a dropped
    // line keep their width, but their quadIndex stays -1 and their cursor position zero.
    for (auto& it : items) characters_[static_cast<size_t>(it.src)].charWidth = it.advance;

    const Vector2 box = s.generationExtents;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap && box.x > 0;
    std::vector<Line> lines = BreakLines(items, box.x, wrap);

    // Taken over all lines, including those that truncation drops below.
    widestLine_ = MeasureLines(lines, items, s);

    size_t kept = 0;
    for (auto& line : lines) {
        // Stops at the first line that does not fit, even if a later, lower one would. In a box 50
        // high, lines of 20 keep two and leave totalHeight_ at 40, the height used for the
        // vertical alignment.
        if (s.verticalOverflow == VerticalWrapMode::Truncate && totalHeight_ + line.advance > box.y + 1e-3f)
            break;
        totalHeight_ += line.advance;
        ++kept;
    }

    const float xMin = -s.pivot.x * box.x, yMin = -s.pivot.y * box.y;
    const int anchor = static_cast<int>(s.textAnchor);
    // The anchor values run row by row, three to a row: LowerCenter is 7, so column 1 and row 2.
    const int column = anchor % 3, row = anchor / 3;
    // The top of the first line, with y growing upwards. For a box 100 high, a pivot of 0.5 and 40
    // of text, yMin is -50 and the top is 50 for upper, 20 for middle and -10 for lower anchors.
    float top = row == 0   ? yMin + box.y
                : row == 1 ? yMin + box.y * 0.5f + totalHeight_ * 0.5f
                           : yMin + totalHeight_;
    Bounds bounds;
    for (size_t l = 0; l < kept; ++l) {
        const Line& line = lines[l];
        float pen = column == 0   ? xMin
                    : column == 1 ? xMin + (box.x - line.width) * 0.5f
                                  : xMin + box.x - line.width;
        // An empty last line starts past the last item, so it reports the code-point count as its
        // first character.
        lines_.push_back({line.start < items.size() ? items[line.start].src : static_cast<int>(cps.size()),
                          line.advance, top});
        for (size_t k = line.start; k < line.end; ++k) {
            const Item& it = items[k];
            UICharInfo& info = characters_[static_cast<size_t>(it.src)];
            info.cursorPos = {pen, top};
            if (Draws(it.kind)) {
                // Shifts smaller items down so that all bottoms meet at top - maxSize. With a top
                // of 0 and a largest size of 30, an item of size 20 spans -10 to -30.
                const float glyphTop = top - (line.maxSize - it.size);
                const float left = pen, right = pen + it.advance, bottom = glyphTop - it.size;
                // Read before PushQuad adds its four vertices, so it is the index of the quad
                // about to be written.
                info.quadIndex = static_cast<int>(verts_.size() / 4);
                PushQuad(verts_, it, left, glyphTop, right, bottom);
                bounds.Add(left, glyphTop, right, bottom);
            }
            pen += it.advance;
        }
        top -= line.advance;
    }
    extents_ = {bounds.minX, bounds.minY, bounds.maxX - bounds.minX, bounds.maxY - bounds.minY};
    return true;
}

// Replaces the layout held by this generator, so earlier references to its vertices or lines show
// the new result. Returns 0 without a font.
float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    Populate(text, s);
    return widestLine_;
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    // Needed because totalHeight_ sums only the lines kept; truncating to a box of zero height
    // would normally leave nothing to measure. Horizontal wrapping stays as the caller set it.
    s.verticalOverflow = VerticalWrapMode::Overflow;
    Populate(text, s);
    return totalHeight_;
}

}  // namespace Engine
