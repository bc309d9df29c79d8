// The launcher's network-error dialog: a title, a message, OK (runs the stored action, then closes) and Quit
// (ends the app; connected in the dialog asset).
#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace HotGameStart {

class HNetErrorUI : public Engine::Component {
public:
    static constexpr const char* kFullTypeName = "HotGameStart.HNetErrorUI";

    // Set in the dialog asset.
    Engine::Ref<Engine::Text> TitleText;
    Engine::Ref<Engine::Text> contentText;
    Engine::Ref<Engine::Button> btn_ok;
    Engine::Ref<Engine::Button> btn_quit;
    Engine::Ref<Engine::Text> okTXT;

    // Filled before the dialog's first frame.
    std::function<void()> _onOk;
    std::string _titleTxt;
    std::string _contentTxt;
    std::string _okTxt;

    HNetErrorUI();
    // First frame: shows the texts and connects OK.
    void Start() override;

    // Runs the action, then removes the dialog at the end of the frame. Only the first click counts: the
    // dialog stands for one answer, so a second click in the same frame starts nothing a second time.
    void OnClickOk();
    // Quits the application.
    void OnClickQuit();
    void SetContent(std::function<void()> onOk, std::string title, std::string content, std::string ok);

    bool Answered() const { return answered_; }

    // Makes the type creatable from data.
    static void Register();

private:
    bool answered_ = false;
};

}  // namespace HotGameStart
