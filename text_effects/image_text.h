// A UI text with inline images and clickable links in its markup: image tags reserve a quad that a child
// image covers, link tags draw their name in a link colour and report clicks on it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "text_effects/drawn_index.h"
#include "text_effects/regex.h"
#include "text_effects/string_sprite_dictionary.h"

namespace GameFramework {

// One link: its drawn vertices and the boxes (text-local rectangles, one per line) that a click hits.
struct HrefInfo {
    int startIndex = 0;  // first vertex of the name's first drawn character
    int endIndex = 0;    // last vertex of its last drawn character
    std::string param;
    std::vector<Engine::Rect> boxes;
};

// One image: the reserved quad's vertices, the sprite path, the edge length and where the image sits.
struct ImageInfo {
    int startIndex = 0;
    int endIndex = 0;  // startIndex + 5
    std::string imgPath;
    int size = 0;
    Engine::Vector3 pos{};
};

// Markup in the text: image tags "<quad img=PATH size=N width=W height=H/>" exactly as GetImageText writes
// them, and link tags "<a href=PARAM>NAME</a>". Marking the vertices dirty rebuilds the output text (links
// turned into linkColor + NAME + "</color>"), the link and image records and the pool of child images; the
// mesh is built from the output text, then the link boxes are measured, the reserved image quads collapsed
// and the images placed on them; a click inside a link box raises HelfClick with the link's parameter.
//
// Drawn characters are counted as DrawnIndex counts them, which is how the text generator draws the rich
// text, so links and images land on their own quads (rich text must be on). A size that is no 32-bit integer
// leaves that tag without an image (logged); pool images destroyed by other code are replaced.
class ImageText : public Engine::Text, public Engine::IPointerClickHandler {
public:
    static constexpr const char* kFullTypeName = "GameFramework.ImageText";
    static constexpr const char* kComponentMenu = "UI/ImageText";
    static constexpr int kComponentMenuOrder = 10;

    // "<quad img={0} size={1} width=0.5 height=0.5/>".
    static std::string GetImageText(const std::string& imgPath, int imageWidth);
    // "<a href=" + linkParm + ">" + name + "</a>".
    static std::string GetLinkText(const std::string& name, const std::string& linkParm);

    // Sprites the game's code loads itself: asked after m_dicSprite, before the built-in resources.
    std::function<std::shared_ptr<Engine::Sprite>(const std::string&)> CustomLoadSprite;
    float OffsetX = 0;  // header "图片的中心偏移X"
    float OffsetY = 0;  // header "图片的中心偏移Y"
    std::string linkColor = "<color=yellow>";
    std::function<void(const std::string&)> HelfClick;

    // The base behaviour, then the rebuild of the output text, the records and the pool.
    void SetVerticesDirty() override;
    void OnPointerClick(Engine::PointerEventData& eventData) override;
    // Measured on the output text, which is what is drawn.
    float preferredWidth() const override;
    float preferredHeight() const override;

    const std::string& outputText() const { return m_OutputText; }
    // d(i) over the output text, as of the last rebuild.
    const DrawnIndex& drawnIndex() const { return mDrawnIndex; }
    const std::vector<HrefInfo>& hrefList() const { return mHrefList; }
    const std::vector<ImageInfo>& imgList() const { return mImgList; }
    const std::vector<Engine::Ref<Engine::Image>>& imagesPool() const { return m_ImagesPool; }
    const StringSpriteDictionary& dicSprite() const { return m_dicSprite; }
    StringSpriteDictionary& dicSprite() { return m_dicSprite; }

    // Registers the type and its fields with the component registry.
    static void Register();

protected:
    void OnPopulateMesh(Engine::VertexHelper& vh) override;

    std::vector<Engine::Ref<Engine::Image>> m_ImagesPool;

private:
    struct Expressions;
    static const Expressions& Regexes();

    std::string GetOutPutString(const std::string& text);
    void UpdateQuadImage();
    void RebuildRecords();
    // Drops destroyed images from the pool (adopting the child images when none is left) and adds one when
    // the images listed outnumber it.
    void GrowImagePool();
    Engine::Image* PoolImage(std::size_t index);
    std::shared_ptr<Engine::Sprite> FindSprite(const std::string& path) const;

    StringSpriteDictionary m_dicSprite;  // header "Sprites预设"
    std::string m_OutputText;
    std::string mTextBuilder;
    std::vector<HrefInfo> mHrefList;
    std::vector<ImageInfo> mImgList;
    std::vector<std::vector<RegexMatch>> mRichMathcCollertions;  // colour, bold, italic, size
    // Where each link's name begins and ends in the output text (code points), for its drawn range.
    std::vector<std::pair<int, int>> mHrefNames;
    std::vector<RegexMatch> mQuadMatches, mMatchBuffer;
    DrawnIndex mDrawnIndex;
    std::vector<Engine::UIVertex> mVertexBuffer;
    bool rebuilding_ = false, rebuildAgain_ = false;
};

}  // namespace GameFramework
