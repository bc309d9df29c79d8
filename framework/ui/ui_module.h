// The UI module: the framework's UI canvas and root, its open windows, the language refresh of localized
// components under it and the closing of every window at once.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "framework/core/game_frame_module.h"
#include "framework/ui/ui_window.h"

namespace GameFramework {

class UIModule : public GameFrameModule {
public:
    HGAME_MODULE_NAMES("UIModule", "GameFramework.UIModule")

    static constexpr const char* kCanvasName = "UIModuleCanvas";
    static constexpr const char* kRootName = "UIRoot";

    int Priority() const override { return 40; }
    // Creates the canvas object (kept across scene loads) and its root, then completes.
    void Init() override;
    void Start() override {}
    void Update(float, float) override {}
    // Closes every window and destroys the canvas object.
    void Shutdown() override;

    // The canvas object and the root under it; null before Init (or once destroyed).
    Engine::GameObject* UICanvas() const { return m_Canvas.Get(); }
    Engine::Transform* UIRoot() const;
    // The rectangle of the root; nothing without one.
    std::optional<Engine::Rect> RootRect() const;
    // The layer node of that name under the root, created (filling the root, drawn above the layers made
    // before it) on first use; null without a root.
    Engine::Transform* GetLayer(const std::string& layer);

    // Registers an open window under its name, its object moved under the root when it has no parent. A
    // window already open under that name is replaced in the table (it stays in the list until closed).
    void OpenWindow(std::shared_ptr<UIWindow> window);
    // The open window of that name, or null.
    std::shared_ptr<UIWindow> GetWindow(const std::string& windowName) const;
    const std::vector<std::shared_ptr<UIWindow>>& Windows() const { return m_WindowList; }

    // Refresh of every IUILang component on the canvas object and its descendants, inactive ones included.
    void RefreshLang();
    // Every open window runs its close hook and its object is destroyed, without animations; then the tables
    // are cleared.
    void CloseAllNow();

private:
    Engine::Ref<Engine::GameObject> m_Canvas;
    std::map<std::string, std::shared_ptr<UIWindow>> m_OpenWindows;
    std::vector<std::shared_ptr<UIWindow>> m_WindowList;
};

}  // namespace GameFramework
