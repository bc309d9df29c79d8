// The network-error dialog's texts and buttons.
#include "launcher/h_net_error_ui.h"

#include "engine/core/application.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"

namespace HotGameStart {

HNetErrorUI::HNetErrorUI() {
    // The dialog asset connects its quit button by method name.
    RegisterMessage("OnClickQuit", [this](const std::string&) { OnClickQuit(); });
}

void HNetErrorUI::Start() {
    if (TitleText) TitleText->SetText(_titleTxt);
    if (contentText) contentText->SetText(_contentTxt);
    if (okTXT) okTXT->SetText(_okTxt);
    if (btn_ok) btn_ok->onClick.AddListener(this, [this] { OnClickOk(); });
}

void HNetErrorUI::OnClickOk() {
    if (answered_) return;
    answered_ = true;
    // The action may close the launcher's screens (this dialog with them), or throw; the dialog goes either
    // way, and what the call needs is copied first.
    struct CloseAtEnd {
        Engine::Ref<Engine::GameObject> dialog;
        ~CloseAtEnd() {
            if (dialog) Engine::Destroy(dialog.Get());
        }
    } close{gameObject()};
    const auto action = _onOk;
    if (action) action();
}

void HNetErrorUI::OnClickQuit() { Engine::Application::Quit(); }

void HNetErrorUI::SetContent(std::function<void()> onOk, std::string title, std::string content,
                             std::string ok) {
    _onOk = std::move(onOk);
    _titleTxt = std::move(title);
    _contentTxt = std::move(content);
    _okTxt = std::move(ok);
}

void HNetErrorUI::Register() {
    Engine::ComponentRegistry::Register<HNetErrorUI>(kFullTypeName)
        .Field("TitleText", &HNetErrorUI::TitleText)
        .Field("contentText", &HNetErrorUI::contentText)
        .Field("btn_ok", &HNetErrorUI::btn_ok)
        .Field("btn_quit", &HNetErrorUI::btn_quit)
        .Field("okTXT", &HNetErrorUI::okTXT);
}

}  // namespace HotGameStart
