// The rich text's rebuild, mesh pass and click test.
#include "text_effects/image_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/assets/resources.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/utf8.h"
#include "engine/ui/default_controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/text_generator.h"
#include "framework/log/c_log.h"

namespace GameFramework {

using Engine::Image;
using Engine::RectTransform;
using Engine::Vector3;

// The markup's expressions, built once for the process. The tag expressions name the text their matches
// start with, so a start that fails ends the search of its line (see Regex). The value of an opening tag
// ("<a href=(.*?)>", "<color=.*?>", "<size=.*?>") is held atomic: it ends at the first ">", the only end a
// match can use (a later ">" leaves less text to find the closing tag in), so the matches are the same as
// without the group while a failing start costs one scan of its line instead of one per ">" on it.
struct ImageText::Expressions {
    Regex mHrefRegex{"<a href=(?>(.*?)>)(.*?)(</a>)", RegexOptions::Singleline, "<a href="};
    Regex mColorRichReg{"(?>(<color=.*?>))(.*?)(</color>)", RegexOptions::IgnoreCase, "<color="};
    Regex mBRichReg{"(<b>)(.*?)(</b>)", RegexOptions::IgnoreCase, "<b>"};
    Regex mIRichReg{"(<i>)(.*?)(</i>)", RegexOptions::IgnoreCase, "<i>"};
    Regex mSizeRichReg{"(?>(<size=.*?>))(.*?)(</size>)", RegexOptions::IgnoreCase, "<size="};
    Regex mQuadRichReg{"<quad .*?>", RegexOptions::IgnoreCase, "<quad "};
    Regex mQuadImageRichReg{R"(<quad img=(.*?) size=(\d+) width=(\d+(\.\d+)?) height=(\d+(\.\d+)?)/>)",
                            RegexOptions::IgnoreCase, "<quad img="};
    Regex spaceReg{R"(\s)", RegexOptions::IgnoreCase};
};

const ImageText::Expressions& ImageText::Regexes() {
    static const Expressions expressions;
    return expressions;
}

std::string ImageText::GetImageText(const std::string& imgPath, int imageWidth) {
    return "<quad img=" + imgPath + " size=" + std::to_string(imageWidth) + " width=0.5 height=0.5/>";
}

std::string ImageText::GetLinkText(const std::string& name, const std::string& linkParm) {
    return "<a href=" + linkParm + ">" + name + "</a>";
}

void ImageText::SetVerticesDirty() {
    Text::SetVerticesDirty();
    UpdateQuadImage();
}

std::string ImageText::GetOutPutString(const std::string& text) {
    const auto& re = Regexes();
    mTextBuilder.clear();
    mHrefList.clear();
    mHrefNames.clear();
    const RegexInput input(text);
    const std::string& source = input.utf8();
    mMatchBuffer.clear();
    re.mHrefRegex.Matches(input, mMatchBuffer);
    const int colorLength = static_cast<int>(Engine::Utf8::Length(linkColor));
    std::size_t last = 0;
    int codePoints = 0;  // of mTextBuilder
    for (const auto& m : mMatchBuffer) {
        const auto& whole = m.groups[0];
        mTextBuilder.append(source, last, whole.byteStart - last);
        codePoints += whole.index - input.CodePointAt(last);
        mTextBuilder += linkColor;
        codePoints += colorLength;
        const int nameStart = codePoints;
        mTextBuilder += m.Value(input, 2);
        codePoints += m.groups[2].length;
        mHrefNames.emplace_back(nameStart, codePoints);
        mTextBuilder += "</color>";
        codePoints += 8;
        mHrefList.push_back({0, 0, m.Value(input, 1), {}});
        last = whole.byteEnd;
    }
    mTextBuilder.append(source, last, std::string::npos);
    return mTextBuilder;
}

Image* ImageText::PoolImage(std::size_t index) {
    return index < m_ImagesPool.size() ? m_ImagesPool[index].Get() : nullptr;
}

std::shared_ptr<Engine::Sprite> ImageText::FindSprite(const std::string& path) const {
    if (m_dicSprite.ContainsKey(path)) return m_dicSprite[path];
    if (CustomLoadSprite) return CustomLoadSprite(path);
    return Engine::Resources::Load<Engine::Sprite>(path);
}

void ImageText::UpdateQuadImage() {
    // A sprite loader of the game's may change the text: that rebuild waits until this one is done.
    if (rebuilding_) {
        rebuildAgain_ = true;
        return;
    }
    rebuilding_ = true;
    const auto self = shared_from_this();  // a sprite loader of the game's may destroy this text
    for (int pass = 0;; ++pass) {
        rebuildAgain_ = false;
        RebuildRecords();
        if (!rebuildAgain_ || IsDestroyed()) break;
        if (pass == 8) {
            CLog::Error("ImageText: the text of '" + name() +
                        "' keeps changing while its images load; left as is");
            break;
        }
    }
    rebuilding_ = false;
}

void ImageText::GrowImagePool() {
    std::erase_if(m_ImagesPool, [](const Engine::Ref<Image>& image) { return !image; });
    if (m_ImagesPool.empty())
        for (auto* image : gameObject()->GetComponentsInChildren<Image>()) m_ImagesPool.emplace_back(image);
    if (mImgList.size() <= m_ImagesPool.size()) return;
    Engine::GameObject* go = Engine::DefaultControls::CreateImage();
    go->layer = gameObject()->layer;
    if (auto* rect = dynamic_cast<RectTransform*>(go->transform()); rect && rectTransform()) {
        rect->SetParent(rectTransform(), false);
        rect->localPosition = {};
        rect->localEulerAngles = {};
        rect->localScale = {1, 1, 1};
    }
    auto* image = go->GetComponent<Image>();
    image->raycastTarget = false;
    m_ImagesPool.emplace_back(image);
}

void ImageText::RebuildRecords() {
    if (!isActiveAndEnabled()) {
        for (auto& image : m_ImagesPool)
            if (image) image->SetEnabled(false);
        return;
    }
    const auto& re = Regexes();
    m_OutputText = GetOutPutString(text());

    const RegexInput output(m_OutputText);
    mImgList.clear();
    mRichMathcCollertions.resize(4);
    const Regex* styles[] = {&re.mColorRichReg, &re.mBRichReg, &re.mIRichReg, &re.mSizeRichReg};
    for (int k = 0; k < 4; ++k) {
        mRichMathcCollertions[static_cast<std::size_t>(k)].clear();
        styles[k]->Matches(output, mRichMathcCollertions[static_cast<std::size_t>(k)]);
    }
    mQuadMatches.clear();
    re.mQuadRichReg.Matches(output, mQuadMatches);
    mDrawnIndex.Build(output,
                      {&mRichMathcCollertions[0], &mRichMathcCollertions[1], &mRichMathcCollertions[2],
                       &mRichMathcCollertions[3]},
                      mQuadMatches, re.spaceReg);
    for (std::size_t l = 0; l < mHrefList.size(); ++l) {
        mHrefList[l].startIndex = 6 * mDrawnIndex.At(mHrefNames[l].first);
        mHrefList[l].endIndex = 6 * mDrawnIndex.At(mHrefNames[l].second) - 1;
    }

    mMatchBuffer.clear();
    re.mQuadImageRichReg.Matches(output, mMatchBuffer);
    std::size_t enclosing = 0;  // the quad tag that holds the image tag's start
    for (const auto& m : mMatchBuffer) {
        const std::string path = m.Value(output, 1);
        const std::string digits = m.Value(output, 2);
        int size = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
        if (ec != std::errc() || end != digits.data() + digits.size()) {
            CLog::Error("ImageText: the image \"" + path + "\" on '" + name() + "' has the size \"" + digits +
                        "\", which is no 32-bit integer; the tag shows no image");
            continue;
        }
        // An image tag always starts in a quad tag: its own, or one opened before it and left without a ">"
        // ("<quad <quad img=..."). That tag draws the one quad there; the characters after the image tag's
        // start draw the next quads, which stay theirs.
        while (enclosing < mQuadMatches.size() && mQuadMatches[enclosing].end() <= m.index()) ++enclosing;
        const int tagStart = enclosing < mQuadMatches.size() && mQuadMatches[enclosing].index() <= m.index()
                                 ? mQuadMatches[enclosing].index()
                                 : m.index();
        const int start = 6 * mDrawnIndex.At(tagStart);
        mImgList.push_back({start, start + 5, path, size, {}});

        GrowImagePool();
        const Engine::Ref<Image> image = PoolImage(mImgList.size() - 1);
        if (!image) continue;  // destroyed by the adopted image's own hooks
        if (!image->sprite() || image->sprite()->name() != path) {
            auto sprite = FindSprite(path);  // the game's loader may destroy the image, or this text
            if (IsDestroyed()) return;
            if (!image) continue;
            image->SetSprite(std::move(sprite));
        }
        if (auto* rect = image->rectTransform()) {
            rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, static_cast<float>(size));
            rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, static_cast<float>(size));
        }
        image->SetEnabled(true);
    }
    for (std::size_t i = mImgList.size(); i < m_ImagesPool.size(); ++i)
        if (auto* image = PoolImage(i)) image->SetEnabled(false);
}

void ImageText::OnPopulateMesh(Engine::VertexHelper& vh) {
    PopulateTextMesh(vh, m_OutputText);
    if (mHrefList.empty() && mImgList.empty()) return;  // nothing to measure, nothing to collapse
    // The mesh as a triangle list V: copied when images change it, else read in place through its indices.
    const bool copy = !mImgList.empty();
    if (copy) vh.GetUIVertexStream(mVertexBuffer);
    const auto& indices = vh.indices();
    const auto& vertices = vh.vertices();
    const int count = copy ? static_cast<int>(mVertexBuffer.size()) : static_cast<int>(indices.size());
    auto at = [&](int k) -> const Vector3& {
        const auto i = static_cast<std::size_t>(k);
        return copy ? mVertexBuffer[i].position : vertices[static_cast<std::size_t>(indices[i])].position;
    };

    for (auto& href : mHrefList) {
        href.boxes.clear();
        if (href.startIndex >= count || href.startIndex < 0) continue;
        const Vector3 first = at(href.startIndex);
        float minX = first.x, minY = first.y, maxX = first.x, maxY = first.y;
        auto close = [&] { href.boxes.push_back({minX, minY, maxX - minX, maxY - minY}); };
        for (int k = href.startIndex + 1; k <= href.endIndex && k < count; ++k) {
            const Vector3 p = at(k);
            if (p.x < minX) {
                close();
                minX = maxX = p.x;
                minY = maxY = p.y;
            } else {
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
        close();
    }
    if (!copy) return;

    auto& v = mVertexBuffer;
    for (std::size_t i = 0; i < mImgList.size(); ++i) {
        auto& info = mImgList[i];
        if (info.startIndex >= count || info.startIndex < 0) continue;
        const Vector3 anchor = v[static_cast<std::size_t>(info.startIndex)].position;
        Vector3 min = anchor, max = anchor;
        for (int k = info.startIndex + 1; k <= info.endIndex && k < count; ++k) {
            auto& vertex = v[static_cast<std::size_t>(k)];
            const Vector3 p = vertex.position;
            min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
            vertex.position = anchor;
        }
        info.pos = {(min.x + max.x) * 0.5f + OffsetX, (min.y + max.y) * 0.5f + OffsetY,
                    (min.z + max.z) * 0.5f};
        if (Image* image = PoolImage(i)) image->transform()->localPosition = info.pos;
    }
    vh.AddUIVertexTriangleStream(v);
}

void ImageText::OnPointerClick(Engine::PointerEventData& eventData) {
    Engine::Vector2 local{};
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            rectTransform(), eventData.position, eventData.pressEventCamera(), local))
        local = {};
    for (const auto& href : mHrefList)
        for (const auto& box : href.boxes)
            if (box.Contains(local)) {
                // Copies: the listener may change the text (and so the records) or destroy this component.
                if (auto listener = HelfClick) {
                    const std::string param = href.param;
                    listener(param);
                }
                return;
            }
}

float ImageText::preferredWidth() const {
    Engine::TextGenerator g;
    return g.GetPreferredWidth(m_OutputText, GetGenerationSettings({}));
}

float ImageText::preferredHeight() const {
    const Engine::Rect r = rectTransform() ? rectTransform()->rect() : Engine::Rect{};
    Engine::TextGenerator g;
    return g.GetPreferredHeight(m_OutputText, GetGenerationSettings({r.width, 0}));
}

void ImageText::Register() {
    Engine::ComponentRegistry::Register<ImageText>(kFullTypeName)
        .Base<Engine::Text>()
        .Field("OffsetX", &ImageText::OffsetX)
        .Field("OffsetY", &ImageText::OffsetY)
        .Field("m_dicSprite", &ImageText::m_dicSprite)
        .Field("linkColor", &ImageText::linkColor);
}

}  // namespace GameFramework
