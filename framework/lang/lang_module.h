// The language module: chooses the app's language at start-up and answers localized texts and images by key
// from the game's tables "LanguageConfig" and "MLanguageImageConfig"; while it lives and is not shut down it
// also answers the framework's built-in texts to the file services and the SDK bridge.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/upcall.h"
#include "framework/core/game_frame_module.h"
#include "framework/files/i_text_table.h"
#include "framework/lang/lang_data.h"
#include "framework/settings/lang_type.h"

namespace GameFramework {

class LangModule : public GameFrameModule {
public:
    HGAME_MODULE_NAMES("LangModule", "GameFramework.LangModule")

    static constexpr const char* kLangTypePrefKey = "ELangType";
    static constexpr const char* kLanguageConfig = "LanguageConfig";
    static constexpr const char* kLanguageImageConfig = "MLanguageImageConfig";

    // The current language for code without the module.
    static ELangType LangTypeStatic;
    // The default language and the languages the app ships, as the last language choice stored them.
    static ELangType DefaultLangType;
    static LocalELangLibrary LangLibrary;
    // Cleared by CheckIsChinaPhone when the device or the language is not Simplified Chinese; never set back.
    static bool IsChinaPhone;

    int Priority() const override { return 30; }
    // The tables load on first lookup; initialising only completes at once.
    void Init() override { FinishInit(); }
    void Start() override {}
    void Update(float, float) override {}
    void Shutdown() override {
        IsInit = false;
        m_FrameworkTextsBinding.Reset();
    }

    ELangType LangType() const { return m_LangType; }
    // A language change: refused (default language instead) when the library lacks it; otherwise the
    // statics, the UI's localized components and the saved choice follow.
    void LangType(ELangType lang);

    // Stores the defaults in the global data, chooses the language and checks for a Simplified Chinese phone.
    void SetLocalLangLibrary(LocalELangLibrary library, ELangType defaultLang);
    // The language choice: project settings, saved choice, device locale, library fallbacks. Sets
    // LangTypeStatic.
    ELangType GetAPPLangType(LocalELangLibrary library, ELangType defaultLang);

    // The text of key in the current language ("\\n" becomes a line break); the key itself when unknown.
    std::string Get(const std::string& key);
    // Atlas name and sprite name of key in the current language: always two texts, empty when the key is
    // unknown or its row has no such column (a column of another length is cut or padded, with a warning).
    std::vector<std::string> GetImageData(const std::string& key);

    static bool CheckIsChinaPhone();

    // The language of a locale code of the SDK bridge; nothing for a code outside the table.
    static std::optional<ELangType> LangOfLocaleCode(int code);
    // Every two-character backslash-n of text as a line break.
    static std::string ReplaceLineBreaks(std::string text);

private:
    // GameFrameWorkLang::Get, for the libraries below this one.
    class FrameworkTexts final : public ITextTable {
    public:
        std::string Text(const std::string& key) override;
    };

    bool LoadLangTable();
    bool LoadImageTable();

    ELangType m_LangType = ELangType::ZH_CN;
    std::map<std::string, LangData> m_LangTable;
    std::map<std::string, ImageData> m_ImageTable;
    bool m_LangTableLoaded = false;
    bool m_ImageTableLoaded = false;
    const std::vector<std::string> m_EmptyImage{"", ""};
    FrameworkTexts m_FrameworkTexts;
    Engine::UpcallBinding<ITextTable> m_FrameworkTextsBinding =
        Engine::Upcall<ITextTable>::Install(m_FrameworkTexts);
};

}  // namespace GameFramework
