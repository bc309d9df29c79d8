// Localized texts and images on real objects under the UI module: the first frame, language changes that
// reach inactive components, key and value rules, missing keys and names, and the two faults that only log.
#include <gtest/gtest.h>

#include <string>

#include "components/gf_ui_lang_text.h"
#include "components/m_lang_image.h"
#include "components/ui_lang_text.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/assets/resources.h"
#include "engine/core/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/game_frame_entry.h"
#include "framework/lang/lang_module.h"
#include "framework/resources/resources_module.h"
#include "framework/ui/ui_module.h"
#include "tests/components/components_fixture.h"
#include "tests/framework/resources/resources_fixture.h"

using namespace GameFramework;
using Engine::GameObject;
using Engine::LogLevel;

namespace {
// Field values that point at no object or asset.
struct NoContextType : Engine::FieldContext {
    GameObject* FindObject(std::string_view) const override { return nullptr; }
    std::shared_ptr<Engine::Asset> FindAsset(std::string_view, std::string_view) const override {
        return nullptr;
    }
};
const Engine::FieldContext& NoContext() {
    static const NoContextType context;
    return context;
}

constexpr const char* kAtlas = R"({"name":"common","texture":{"name":"common_tex","width":300,"height":100},
  "sprites":[{"name":"logo_cn","rect":[0,0,100,50]},{"name":"logo_en","rect":[100,0,200,100]}]})";
constexpr const char* kFrameworkTexts =
    R"([{"id": "GF.Hello", "ZH_CN": "框架你好", "EN": "Framework hello"}])";
}  // namespace

class LocalizedTest : public ComponentsTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        Engine::AssetPackageWriter builtIn;
        builtIn.AddText("Config/GFLanguageConfig.json", kFrameworkTexts);
        ASSERT_TRUE(builtIn.Write(dataPath / Engine::Resources::kPackageFileName));

        // The atlases load through the resources module, which the frames below step.
        services = std::make_shared<TableBundleServices>();
        resources = GameFrameEntry::GetModule<ResourcesModule>();
        GameFrameEntry::Initialize(resources, nullptr);
        resources->bundleServices = services;
        Engine::AssetPackageWriter atlas("uiatlas/common.spriteatlas.pelmor3d");
        atlas.Add("common.spriteatlas", "SpriteAtlas", kAtlas);
        const auto path = sandbox / "packages" / "common.pkg";
        ASSERT_TRUE(atlas.Write(path));
        services->entries["uiatlas/common.spriteatlas.pelmor3d"] = {path.string(), "", false, false};

        ui = GameFrameEntry::GetModule<UIModule>();
        GameFrameEntry::Initialize(ui, nullptr);
        lang = GameFrameEntry::GetModule<LangModule>();
        LangModule::LangLibrary = LocalELangLibrary::ZH_CN | LocalELangLibrary::EN;
        GameFrameEntry::Start();
    }

    // A UI object under the module's root with a text or an image and the localized component, its key set
    // as data sets it (before the component wakes).
    template <class C, class Target>
    C* Make(const char* name, const std::string& key, bool active = true) {
        auto* go = GameObject::Create<Engine::RectTransform>(name, ui->UIRoot());
        go->SetActive(false);
        if constexpr (!std::is_same_v<Target, void>) go->AddComponent<Target>();
        auto* component = go->AddComponent<C>();
        Engine::ComponentRegistry::ApplyFields(*component, {{"key", key}}, NoContext(), name);
        go->SetActive(active);
        return component;
    }
    static Engine::Text* TextOf(Engine::Component* c) { return c->GetComponent<Engine::Text>(); }
    static std::string SpriteOf(Engine::Component* c) {
        auto* image = c->GetComponent<Engine::Image>();
        return image && image->sprite() ? image->sprite()->name() : "";
    }
    // Frames of the game: the resources module's step, then the engine's frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            GameFrameEntry::ResourcesModuleUpdate(1.0f / 60, 1.0f / 60);
            Step();
        }
    }

    std::shared_ptr<TableBundleServices> services;
    std::shared_ptr<ResourcesModule> resources;
    std::shared_ptr<UIModule> ui;
    std::shared_ptr<LangModule> lang;
};

TEST_F(LocalizedTest, TextsAndImagesFollowALanguageChangeInactiveOnesIncluded) {
    auto* title = Make<UILangText, Engine::Text>("Title", "title");
    auto* hidden = Make<UILangText, Engine::Text>("Hidden", "ok", false);
    auto* framework = Make<GFUILangText, Engine::Text>("Framework", "GF.Hello");
    auto* logo = Make<MLangImage, Engine::Image>("Logo", "logo");
    auto* hiddenLogo = Make<MLangImage, Engine::Image>("HiddenLogo", "logo", false);
    Frames(10);
    EXPECT_EQ(TextOf(title)->text(), "标题");
    EXPECT_EQ(TextOf(framework)->text(), "框架你好");
    EXPECT_EQ(TextOf(hidden)->text(), "") << "no first frame yet";
    EXPECT_EQ(SpriteOf(logo), "logo_cn");
    EXPECT_EQ(logo->GetComponent<Engine::Image>()->rectTransform()->sizeDelta(), (Engine::Vector2{100, 50}))
        << "autoSetSize gives the sprite's native size";

    log->Clear();
    lang->LangType(ELangType::EN);
    Frames(10);
    EXPECT_EQ(TextOf(title)->text(), "Title");
    EXPECT_EQ(TextOf(hidden)->text(), "OK\nthen") << "an inactive text is refreshed too, line breaks made";
    EXPECT_EQ(TextOf(framework)->text(), "Framework hello");
    EXPECT_EQ(SpriteOf(logo), "logo_en");
    // The inactive image never had its first frame: it only logs.
    EXPECT_EQ(SpriteOf(hiddenLogo), "");
    EXPECT_EQ(CountLines("str0:common,  str1:logo_en"), 2);

    // Becoming active later, it shows the key that is current then.
    hiddenLogo->gameObject()->SetActive(true);
    Frames(10);
    EXPECT_EQ(SpriteOf(hiddenLogo), "logo_en");
}

TEST_F(LocalizedTest, KeyAndValueRules) {
    // Before the first frame and before any set, the value is empty.
    auto* early = Make<UILangText, Engine::Text>("Early", "");
    EXPECT_EQ(early->Value(), "");
    // A key set before the first frame finds the text component then.
    early->Key("title");
    EXPECT_EQ(early->Value(), "标题");

    auto* text = Make<UILangText, Engine::Text>("Text", "title");
    Frames(1);
    lang->LangType(ELangType::EN);
    TextOf(text)->SetText("changed by hand");
    text->Key("title");  // the same key: nothing, even after the language changed
    EXPECT_EQ(text->Value(), "changed by hand");
    text->Key("missing.key");
    EXPECT_EQ(text->Value(), "missing.key") << "a key the table lacks shows itself";
    text->Value("direct");
    EXPECT_EQ(TextOf(text)->text(), "direct");
    EXPECT_EQ(text->Key(), "missing.key");

    // The image's value is stored only.
    auto* image = Make<MLangImage, Engine::Image>("Image", "logo");
    image->Value("anything");
    EXPECT_EQ(image->Value(), "anything");
    EXPECT_EQ(image->Target(), image->GetComponent<Engine::Image>());
}

TEST_F(LocalizedTest, ImageNamesThatAreEmptyOrMissing) {
    // An empty sprite name leaves the image alone at the first frame and on refresh.
    auto* blank = Make<MLangImage, Engine::Image>("Blank", "blank");
    Frames(10);
    blank->Refresh();
    Frames(10);
    EXPECT_EQ(SpriteOf(blank), "");
    EXPECT_TRUE(services->asked.empty()) << "no atlas was asked for";

    // A key missing from the table: the first frame leaves the image; a key set passes the empty names on,
    // and the sprite loader reports the failed load.
    auto* missing = Make<MLangImage, Engine::Image>("Missing", "nope");
    Frames(3);
    EXPECT_TRUE(services->asked.empty());
    missing->Key("still.nope");
    Frames(10);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "图集[]加载失败"));

    // A key set before the first frame changes no sprite (the image is not known yet).
    auto* late = Make<MLangImage, Engine::Image>("Late", "", false);
    late->Key("logo");
    Frames(5);
    EXPECT_EQ(SpriteOf(late), "");
}

TEST_F(LocalizedTest, NoTextComponentOrShortImageDataOnlyLogOnce) {
    auto* bare = Make<UILangText, void>("Bare", "title");
    Frames(1);
    bare->Refresh();
    bare->Value("x");
    lang->LangType(ELangType::EN);
    EXPECT_EQ(bare->Value(), "");
    EXPECT_EQ(CountLines("has no Text component"), 1);
    EXPECT_EQ(CountLines("UILangText: 'Bare' has no Text component; the text of key 'title' is not shown"),
              1);

    // The language module pads a short row to its two names and reports it; the image keeps its sprite.
    auto* shortData = Make<MLangImage, Engine::Image>("Short", "short");
    Frames(1);
    shortData->Refresh();
    lang->LangType(ELangType::ZH_CN);
    Frames(3);
    EXPECT_GE(CountLines("Lang: row 'short'"), 1);
    EXPECT_EQ(SpriteOf(shortData), "");
}
