// The launcher's screens: the manager on the launcher scene's object that is kept across scene loads, which
// warms the font up, shows the loading screen and the network-error dialog, and keeps the launcher's texts.
#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "launcher/string_lang_value_dictionary.h"

namespace HotGameStart {

class HLoadingUI;
class HNetErrorUI;

class HManager : public Engine::Component {
public:
    static constexpr const char* kFullTypeName = "HotGameStart.HManager";
    // Built-in resources (the app's own package, usable before anything is patched).
    static constexpr const char* kFont = "ResourcesFont";
    static constexpr const char* kFontCharacters = "ResourcesFontTex";
    static constexpr const char* kLoadingScreen = "HLoadingUI";
    static constexpr const char* kNetErrorScreen = "HNetErrorUI";
    // Below the manager's object.
    static constexpr const char* kUIRoot = "UICanvas/UIRoot";
    static constexpr const char* kLoadingScreenPath = "UICanvas/UIRoot/HLoadingUI";
    // Text keys.
    static constexpr const char* kLoadPatch = "LoadingUI.LoadPatch";
    static constexpr const char* kReConnectTitle = "User_Net_ReConnectTitle";
    static constexpr const char* kReConnectTip = "User_Net_ReConnectTip";
    static constexpr const char* kReConnectOK = "User_Net_ReConnectOK";

    // The most recently created live manager, or null.
    static HManager* Instance();

    // The launcher's text table, set in the scene.
    StringLangValueDictionary dicLangs;

    // Creation: becomes Instance and keeps its object across scene loads (the newest manager wins).
    void Awake() override;

    // Font warm-up, then the loading-screen routine (its first step runs at once).
    void SetUp();
    // The bar back to 0.1 at once, then a 10 s glide to 0.5; nothing when the loading screen is gone.
    void ResetLoading();
    // Shows the network-error dialog above the loading screen, with the launcher's texts and onClickOk, and
    // reports it. Returns the dialog, or null (with an error line) when it cannot be shown: no UI root or
    // no dialog asset.
    HNetErrorUI* ShowNetErrorUI(std::function<void()> onClickOk);
    // The key's text in the app's current language; "" for an unknown key or a missing language.
    std::string GetValue(const std::string& key) const;
    // Destroys the live manager's object now, screens included; nothing without one.
    static void Close();

    void SetStartCall(std::function<void()> action) { _p = std::move(action); }
    const std::function<void()>& StartCall() const { return _p; }
    // Runs the stored start action (the LAN panel's start button).
    void OnLANStart();

    // The loading screen under the UI root, or null.
    HLoadingUI* LoadingUI() const;

    // Makes the type creatable from data.
    static void Register();

private:
    Engine::Routine LoadingRoutine();
    // The asset made a child of the UI root, named name, filling it; null (with an error line) without a
    // root or an asset.
    Engine::GameObject* PlaceScreen(const char* asset, const char* name);

    std::function<void()> _p;
};

}  // namespace HotGameStart
