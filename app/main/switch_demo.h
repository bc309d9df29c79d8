// The app's switch demo (--switch-demo): presses the sample game's switch buttons in place of a player, so a
// run shows the game started again through the hub, the other game entered through the hub with its packages
// located by the version module, and the way back to the game menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/main/console_view.h"

namespace HGameApp {

class SwitchDemo {
public:
    enum class State { Running, Done, Failed };

    // The presses, in order: the button's object below the game's switch buttons and what it leads to.
    struct Press {
        const char* button;
        const char* what;
    };
    static const std::vector<Press>& Script();

    explicit SwitchDemo(ConsoleView& view);
    ~SwitchDemo();
    SwitchDemo(const SwitchDemo&) = delete;
    SwitchDemo& operator=(const SwitchDemo&) = delete;

    // One frame of the app's loop, after the engine's frame.
    State Frame();
    // Why the demo failed.
    const std::string& failure() const { return failure_; }

private:
    // Whether the switch the last press asked for has arrived where it should; says so.
    bool Arrived();
    State Fail(std::string why);

    ConsoleView& view_;
    int sceneListener_ = 0;
    std::size_t next_ = 0;  // the next press
    bool waiting_ = false;  // a press was made; its switch has not arrived yet
    bool hubSeen_ = false;  // the hub scene loaded since the last press
    std::string loaded_;    // the scene loaded last
    std::int64_t loadedFrame_ = -1;
    std::string failure_;
};

}  // namespace HGameApp
