// Text components.
#include "engine/ui/text.h"

#include "engine/ui/rect_transform.h"

namespace Engine {

// Holds a string with its style and turns both into quads through a TextGenerator. The setters
// pass through SetVertexProperty, and the mesh build lays the string out in the current rect and
// copies the quads to the vertex helper. Preferred sizes use temporary generators, so asking for
// them leaves the layout cached by the last mesh build untouched.
Text::Text() : font_(Font::Default()) {}

void Text::SetText(std::string value) { SetVertexProperty(text_, std::move(value)); }
void Text::SetFont(std::shared_ptr<Font> font) { SetVertexProperty(font_, std::move(font)); }
void Text::SetFontSize(int size) { SetVertexProperty(fontSize_, size); }
void Text::SetFontStyle(FontStyle style) { SetVertexProperty(fontStyle_, style); }
void Text::SetAlignment(TextAnchor anchor) { SetVertexProperty(alignment_, anchor); }
void Text::SetLineSpacing(float spacing) { SetVertexProperty(lineSpacing_, spacing); }
void Text::SetSupportRichText(bool on) { SetVertexProperty(richText_, on); }
void Text::SetHorizontalOverflow(HorizontalWrapMode mode) { SetVertexProperty(horizontalOverflow_, mode); }
void Text::SetVerticalOverflow(VerticalWrapMode mode) { SetVertexProperty(verticalOverflow_, mode); }

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s;
    s.font = font_;
    s.color = color();
    s.fontSize = fontSize_;
    s.lineSpacing = lineSpacing_;
    s.richText = richText_;
    s.fontStyle = fontStyle_;
    s.textAnchor = alignment_;
    s.horizontalOverflow = horizontalOverflow_;
    s.verticalOverflow = verticalOverflow_;
    s.generationExtents = extents;
    // Without a rect transform the settings keep their default pivot, the centre of the box.
    if (auto* rt = rectTransform()) s.pivot = rt->pivot();
    return s;
}

float Text::preferredWidth() const {
    TextGenerator g;
    return g.GetPreferredWidth(text_, GetGenerationSettings({}));
}

float Text::preferredHeight() const {
    const Rect r = rectTransform() ? rectTransform()->rect() : Rect{};
    TextGenerator g;
    // The zero height cuts nothing off, since GetPreferredHeight lets the text overflow
    // vertically. Without a rect transform the width is zero too, which turns wrapping off.
    return g.GetPreferredHeight(text_, GetGenerationSettings({r.width, 0}));
}

void Text::OnPopulateMesh(VertexHelper& vh) { PopulateTextMesh(vh, text_); }

void Text::PopulateTextMesh(VertexHelper& vh, std::string_view text) {
    // Cleared before the early return, so a text that has lost its font leaves no old quads
    // behind.
    vh.Clear();
    auto* rt = rectTransform();
    if (!rt || !font_) return;
    const Rect r = rt->rect();
    generator_.Populate(text, GetGenerationSettings({r.width, r.height}));
    const auto& verts = generator_.verts();
    for (size_t i = 0; i + 3 < verts.size(); i += 4)
        vh.AddUIVertexQuad({verts[i], verts[i + 1], verts[i + 2], verts[i + 3]});
}

}  // namespace Engine
