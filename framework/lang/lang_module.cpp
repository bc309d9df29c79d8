// Language choice, table lookups and language changes of the language module.
#include "framework/lang/lang_module.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/core/player_prefs.h"
#include "engine/core/statics.h"
#include "framework/core/game_frame_entry.h"
#include "framework/lang/game_frame_work_lang.h"
#include "framework/log/c_log.h"
#include "framework/resources/config_read.h"
#include "framework/sdk/app_info_manager.h"
#include "framework/settings/global_data.h"
#include "framework/settings/i_project_lang_settings.h"
#include "framework/ui/ui_module.h"

namespace GameFramework {

ELangType LangModule::LangTypeStatic = ELangType::ZH_CN;
ELangType LangModule::DefaultLangType = ELangType::EN;
LocalELangLibrary LangModule::LangLibrary = LocalELangLibrary::ZH_CN;
bool LangModule::IsChinaPhone = true;

namespace {
const bool kReset = Engine::Statics::OnReset(
    [] {
        LangModule::LangTypeStatic = ELangType::ZH_CN;
        LangModule::DefaultLangType = ELangType::EN;
        LangModule::LangLibrary = LocalELangLibrary::ZH_CN;
        LangModule::IsChinaPhone = true;
    },
    Engine::Statics::Layer::Framework);

// Reads a table's rows into map by id; a repeated id logs the error and keeps the first row.
template <class Row>
void FillTable(std::map<std::string, Row>& table, const char* assetName, const char* tableLabel) {
    auto rows = ConfigRead::ReadRows(assetName);
    if (!rows) return;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        auto row = Row::FromJson((*rows)[i]);
        if (!row) {
            CLog::Error("ConfigRead: row " + std::to_string(i) + " of " + assetName + " has no text id");
            continue;
        }
        std::string id = row->id;
        if (!table.emplace(id, std::move(*row)).second)
            CLog::Error(std::string("表[") + tableLabel + "]中有相同键(" + id + ")");
    }
}
}  // namespace

std::optional<ELangType> LangModule::LangOfLocaleCode(int code) {
    switch (code) {
        case 0: return ELangType::EN;
        case 1: return ELangType::ZH_CN;
        case 2: return ELangType::ZH_TW;
        case 3: return ELangType::Fr;
        case 4: return ELangType::It;
        case 5: return ELangType::Ge;
        case 6:
        case 7: return ELangType::SP;
        case 8: return ELangType::Ni;
        case 9: return ELangType::RU;
        case 10: return ELangType::KO;
        case 11: return ELangType::JA;
        case 13: return ELangType::Po;
        case 14: return ELangType::AR;
        case 16: return ELangType::PL;
        case 17: return ELangType::Tr;
        case 19: return ELangType::Ro;
        case 22: return ELangType::In;
        case 23: return ELangType::Vi;
        case 25: return ELangType::Ma;
        case 26: return ELangType::Th;
        case 27: return ELangType::Sv;
        default: return std::nullopt;
    }
}

std::string LangModule::ReplaceLineBreaks(std::string text) {
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

void LangModule::SetLocalLangLibrary(LocalELangLibrary library, ELangType defaultLang) {
    GlobalData::appDefaultLangType = defaultLang;
    GlobalData::localELangLibrary = library;
    m_LangType = GetAPPLangType(library, defaultLang);
    CheckIsChinaPhone();
}

ELangType LangModule::GetAPPLangType(LocalELangLibrary library, ELangType defaultLang) {
    if (auto project = Engine::Upcall<IProjectLangSettings>::Get().LangFields();
        project && project->VerifyLangValue) {
        defaultLang = project->DefaultLang;
        library = project->LangLibrary;
        CLog::LangLog("使用工程配置文件里面填写的语言设置：DefaultLang=[" + ToString(defaultLang) +
                      "] LangLibrary=[" + ToString(library) + "]");
    }
    DefaultLangType = defaultLang;
    LangLibrary = library;

    // A stored value that names no language counts as no choice: it cannot be shown or looked up.
    const int stored = Engine::PlayerPrefs::GetInt(kLangTypePrefKey, -1);
    const bool isSet = IsLangTypeValue(stored);
    CLog::LangLog(std::string("检查APP 是否主动设置过语言=[") + (isSet ? "True" : "False") + "]");
    ELangType result;
    if (isSet) {
        CLog::LangLog("APP主动设置的语言:" + std::to_string(stored));
        result = static_cast<ELangType>(stored);
    } else {
        const int code = VaroSDK::AppInfoManager::GetLocaleLanguageCode();
        CLog::LangLog("系统语言：" + std::to_string(code));
        auto mapped = LangOfLocaleCode(code);
        ELangType lang = defaultLang;
        LocalELangLibrary flag = LocalELangLibrary::EN;
        if (!mapped || *mapped == defaultLang) {
            CLog::LangLog("不属于5大语言，使用默认语言：" + ToString(defaultLang));
            if (mapped) flag = LangFlag(*mapped);
        } else {
            lang = *mapped;
            flag = LangFlag(lang);
        }
        if (!HasLang(library, flag)) {
            Engine::Debug::Log("本地未配置" + ToString(flag) + "语言库，准备回退到默认语言库--" +
                               ToString(defaultLang));
            result = defaultLang;
            if (HasLang(library, LocalELangLibrary::ZH_TW) && lang == ELangType::ZH_CN) {
                result = ELangType::ZH_TW;
                Engine::Debug::Log("本地配置繁体语言库，简体手机使用繁体语言库");
            }
            CLog::LangLog("本地版本库没有当前语言[" + ToString(flag) + "]：回退到默认语言[" +
                          ToString(result) + "]");
        } else {
            result = lang;
        }
    }
    LangTypeStatic = result;
    CLog::LangLog("APP语言环境为:" + ToString(result));
    return result;
}

bool LangModule::CheckIsChinaPhone() {
    const int system = VaroSDK::AppInfoManager::GetSystemLanguage();
    const bool simplifiedLang = LangTypeStatic == ELangType::ZH_CN;
    Engine::Debug::Log("是否为简体地区：" + std::to_string(system));
    Engine::Debug::Log(std::string("是否为简体语言：") + (simplifiedLang ? "True" : "False"));
    if (!(system == 1 && simplifiedLang)) IsChinaPhone = false;
    return IsChinaPhone;
}

void LangModule::LangType(ELangType lang) {
    if (lang == m_LangType) return;
    if (!HasLang(LangLibrary, LangFlag(lang))) {
        CLog::LangLog("当前选择的语言，本地没有相应的语言库，即将使用默认语言");
        m_LangType = DefaultLangType;
        return;
    }
    m_LangType = lang;
    LangTypeStatic = lang;
    if (auto ui = GameFrameEntry::HaveModule<UIModule>()) ui->RefreshLang();
    Engine::PlayerPrefs::SetInt(kLangTypePrefKey, static_cast<int>(lang));
    Engine::PlayerPrefs::Save();
    CLog::LangLog("主动设置语言=" + ToString(lang));
}

bool LangModule::LoadLangTable() {
    if (m_LangTableLoaded) return true;
    if (!ConfigRead::IsConfigBundleLoaded()) {
        CLog::Error("Lang:配置文件AB资源为null");
        return false;
    }
    CLog::LangLog("Lang:设置多语言数据");
    FillTable(m_LangTable, kLanguageConfig, "语言表");
    m_LangTableLoaded = true;
    return true;
}

bool LangModule::LoadImageTable() {
    if (m_ImageTableLoaded) return true;
    if (!ConfigRead::IsConfigBundleLoaded()) {
        CLog::Error("Effect:配置文件AB资源为null");
        return false;
    }
    CLog::LangLog("Lang:设置多语言数据图片");
    FillTable(m_ImageTable, kLanguageImageConfig, "多语言图片表");
    m_ImageTableLoaded = true;
    return true;
}

std::string LangModule::FrameworkTexts::Text(const std::string& key) { return GameFrameWorkLang::Get(key); }

std::string LangModule::Get(const std::string& key) {
    std::string text = key;
    if (LoadLangTable())
        if (auto it = m_LangTable.find(key); it != m_LangTable.end()) text = it->second.Text(m_LangType);
    return ReplaceLineBreaks(std::move(text));
}

std::vector<std::string> LangModule::GetImageData(const std::string& key) {
    if (!LoadImageTable()) return m_EmptyImage;
    auto it = m_ImageTable.find(key);
    if (it == m_ImageTable.end()) return m_EmptyImage;
    // Callers index the atlas and the sprite name, so a short or missing column still answers two texts.
    std::vector<std::string> images = it->second.Images(m_LangType);
    // A row without the language's column is like an unknown key; a column of another length is a table
    // error worth a line.
    if (images.empty()) return m_EmptyImage;
    if (images.size() != m_EmptyImage.size()) {
        CLog::Warning("Lang: row '" + key + "' of " + kLanguageImageConfig + " holds " +
                      std::to_string(images.size()) + " names for " + ToString(m_LangType) +
                      " instead of an atlas and a sprite");
        images.resize(m_EmptyImage.size());
    }
    return images;
}

}  // namespace GameFramework
