// The UI module's canvas, windows, language refresh and closing of every window.
#include "framework/ui/ui_module.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/i_ui_lang.h"

namespace GameFramework {

namespace {
void Stretch(Engine::RectTransform* rect) {
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
}
}  // namespace

void UIModule::Init() {
    if (!m_Canvas) {
        auto* canvas = Engine::GameObject::Create<Engine::RectTransform>(kCanvasName);
        Engine::DontDestroyOnLoad(canvas);
        canvas->AddComponent<Engine::Canvas>()->renderMode = Engine::RenderMode::ScreenSpaceOverlay;
        auto* root = Engine::GameObject::Create<Engine::RectTransform>(kRootName, canvas->transform());
        Stretch(static_cast<Engine::RectTransform*>(root->transform()));
        m_Canvas = canvas;
    }
    FinishInit();
}

void UIModule::Shutdown() {
    CloseAllNow();
    if (auto* canvas = m_Canvas.Get()) Engine::Destroy(canvas);
    m_Canvas.Reset();
    IsInit = false;
}

Engine::Transform* UIModule::UIRoot() const {
    auto* canvas = m_Canvas.Get();
    return canvas ? canvas->transform()->Find(kRootName) : nullptr;
}

std::optional<Engine::Rect> UIModule::RootRect() const {
    auto* root = dynamic_cast<Engine::RectTransform*>(UIRoot());
    if (!root) return std::nullopt;
    return root->rect();
}

Engine::Transform* UIModule::GetLayer(const std::string& layer) {
    auto* root = UIRoot();
    if (!root || layer.empty()) return nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->GetChild(i)->name() == layer) return root->GetChild(i);
    auto* node = Engine::GameObject::Create<Engine::RectTransform>(layer, root);
    Stretch(static_cast<Engine::RectTransform*>(node->transform()));
    return node->transform();
}

void UIModule::OpenWindow(std::shared_ptr<UIWindow> window) {
    if (!window) return;
    if (auto* object = window->gameObject.Get(); object && !object->transform()->parent())
        if (auto* root = UIRoot()) object->transform()->SetParent(root, false);
    m_OpenWindows[window->WindowName] = window;
    m_WindowList.push_back(std::move(window));
}

std::shared_ptr<UIWindow> UIModule::GetWindow(const std::string& windowName) const {
    auto it = m_OpenWindows.find(windowName);
    return it != m_OpenWindows.end() ? it->second : nullptr;
}

void UIModule::RefreshLang() {
    auto* canvas = m_Canvas.Get();
    if (!canvas) return;
    // A refresh may destroy components, so each is checked before its call.
    std::vector<std::pair<Engine::Ref<Engine::Component>, IUILang*>> targets;
    for (auto* lang : canvas->GetComponentsInChildren<IUILang>(/*includeInactive=*/true))
        if (auto* component = dynamic_cast<Engine::Component*>(lang)) targets.emplace_back(component, lang);
    for (auto& [component, lang] : targets)
        if (component) lang->Refresh();
}

void UIModule::CloseAllNow() {
    // Close hooks may open windows; those stay open, only the windows closed here leave the tables.
    const auto closing = m_WindowList;
    for (auto& window : closing) {
        window->OnClose();
        if (auto* object = window->gameObject.Get()) Engine::Destroy(object);
    }
    for (auto& window : closing) {
        auto it = m_OpenWindows.find(window->WindowName);
        if (it != m_OpenWindows.end() && it->second == window) m_OpenWindows.erase(it);
        m_WindowList.erase(std::remove(m_WindowList.begin(), m_WindowList.end(), window), m_WindowList.end());
    }
}

}  // namespace GameFramework
