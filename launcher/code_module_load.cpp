// The code-module load of the start chain.
#include "launcher/code_module_load.h"

#include <algorithm>

#include "engine/assets/text_asset.h"
#include "engine/core/code_module_loader.h"
#include "engine/core/log.h"
#include "framework/core/game_frame_entry.h"
#include "framework/files/code_signature.h"
#include "framework/log/c_log.h"
#include "framework/resources/version_mondule.h"
#include "launcher/ato_setting.h"

namespace HotGameStart {
namespace {

// Loads the game's code out of the package that the start chain fetched, and answers with one bool
// whether the game may be entered. LoadDLLOver works in two passes over the name lists of
// ATOSetting: the metadata blobs first, then the code modules, each checked against its signature
// entry before the loader sees it. PublicKey supplies the key for that check. The failures that
// end the load go through Fail, which only logs, so the caller has to act on the returned false.
void Fail(const std::string& why) {
    Engine::Debug::LogError("GameStart:" + why + "; the game is not entered");
}

}  // namespace

// An absent version module and one without project settings both give "". With that, LoadDLLOver
// stops at the first signed module that is not loaded yet.
std::string CodeModuleLoad::PublicKey() {
    const auto version = GameFramework::GameFrameEntry::HaveModule<GameFramework::VersionMondule>();
    if (!version || !version->projectSettings()) return "";
    return version->projectSettings()->CodeSigningPublicKey;
}

bool CodeModuleLoad::LoadDLLOver(const std::shared_ptr<GameFramework::ResourcesInfo>& info,
                                 std::string_view publicKey, bool* refused) {
    if (refused) *refused = false;
    // The conditional yields a temporary, and binding it to the reference keeps it alive to the
    // end of the function; a null info becomes a null package.
    const auto& package = info ? info->MyAssetBundle : nullptr;
    Engine::Debug::Log(std::string("GameStart:DLL AB资源包加载完成：") +
                       (package ? package->ToString() : ""));
    if (!package || !package->isLoaded()) {
        Fail(std::string("the package ") + kPackagePath + " did not load");
        return false;
    }

    bool complete = true;
    // A missing blob does not end the loop, so one run logs the name of every missing blob before
    // the load fails below.
    for (const auto& fileName : ATOSetting::AOTMetaAssemblyABNames()) {
        const std::string name = ATOSetting::WithoutExtension(fileName);
        const auto blob = info->LoadAsset<Engine::TextAsset>(name);
        if (!blob) {
            Engine::Debug::LogError("GameStart:" + std::string(kPackagePath) + " holds no metadata blob " +
                                    name);
            complete = false;
            continue;
        }
        const auto mode = Engine::AotMetadataMode::SuperSet;
        // The result is only logged: a blob that is present but refused leaves complete true,
        // while an absent one clears it.
        const auto result = Engine::CodeModuleLoader::LoadAotMetadata(blob->bytes(), mode);
        Engine::Debug::Log("LoadAotMetadata:" + name + ". mode:" + Engine::ToString(mode) +
                           " ret:" + Engine::ToString(result));
    }
    // The game's code runs against all of them; without one it would fail somewhere inside the game.
    if (!complete) {
        Fail("metadata blobs are missing");
        return false;
    }

    for (const auto& fileName : ATOSetting::HotUpdateAssemblyABNames()) {
        const std::string name = ATOSetting::WithoutExtension(fileName);
        const auto& loadedModules = Engine::CodeModuleLoader::LoadedModules();
        // Makes a retry possible: if the first of two modules loaded and the second failed, the
        // next call passes over the first and goes on with the second.
        if (std::find(loadedModules.begin(), loadedModules.end(), name) != loadedModules.end()) continue;
        const auto module = info->LoadAsset<Engine::TextAsset>(name);
        if (!module) {
            Fail(std::string(kPackagePath) + " holds no code module " + name);
            return false;
        }
        // Downloaded code runs only once it is known to come from the game's publisher.
        const std::string signatureName = GameFramework::CodeSignature::SignatureEntryName(fileName);
        const auto signature = info->LoadAsset<Engine::TextAsset>(signatureName);
        if (!signature) {
            Fail("the code module " + name + " carries no signature " + signatureName);
            if (refused) *refused = true;
            return false;
        }
        // Leaves refused false, because the fault lies in the settings and not in the package; the
        // caller would otherwise discard its copy. A module without a signature has already been
        // refused above, key or no key.
        if (publicKey.empty()) {
            Fail("no code-signing key in the project settings; the code module " + name + " is refused");
            return false;
        }
        if (!GameFramework::CodeSignature::Verify(module->text(), signature->text(), publicKey)) {
            Fail("the signature of the code module " + name + " does not verify; the module is refused");
            if (refused) *refused = true;
            return false;
        }
        const auto loaded = Engine::CodeModuleLoader::LoadModule(module->bytes(), name);
        // A loader error also leaves refused false, as the signature was good. Modules loaded
        // earlier in this loop stay loaded.
        if (!loaded) {
            Fail("the code module " + name + " did not load: " + loaded.error);
            return false;
        }
        GameFramework::CLog::Log(kModuleLoadLabel, name);
    }
    return true;
}

}  // namespace HotGameStart
