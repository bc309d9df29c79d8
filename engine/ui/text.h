// A UI text: a string laid out by the text generator with the font's fixed metrics, one quad per drawn
// character.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_generator.h"

namespace Engine {

// Every setter that changes the layout marks the vertices dirty. A new text uses Font::Default().
class Text : public Graphic, public ILayoutElement {
public:
    Text();

    const std::string& text() const { return text_; }
    virtual void SetText(std::string value);
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor anchor);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing);
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool on);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode mode);

    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
    // The generator of the last mesh build: per-character info maps text indices (code points) to quads.
    const TextGenerator& cachedTextGenerator() const { return generator_; }

    // Sizes the text would need: the widest line unwrapped; the height wrapped at the current width.
    float preferredWidth() const override;
    float preferredHeight() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    // Lays out the given string (instead of text()) into vh; for texts that draw a rewritten form of their
    // text.
    void PopulateTextMesh(VertexHelper& vh, std::string_view text);

private:
    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
    bool richText_ = true;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    TextGenerator generator_;
};

}  // namespace Engine
