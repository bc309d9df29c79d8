// State behind the play-time reports: timers that pause with the game and the current level's report, which
// the report component's pause, focus and exit messages drive.
#pragma once

namespace VaroSDK {

class ReportTimer {
public:
    void Pause(bool paused) {
        if (!stopped_) paused_ = paused;
    }
    void Stop() {
        stopped_ = true;
        paused_ = false;
    }
    bool IsPaused() const { return paused_; }
    bool IsStopped() const { return stopped_; }

private:
    bool paused_ = false;
    bool stopped_ = false;
};

class LevelReport {
public:
    // The game paused the level itself; the common pause message then leaves the level alone.
    bool IsGamePauseLevel = false;

    void OnPause(bool paused) { paused_ = paused; }
    void OnFocus(bool focused) { focused_ = focused; }
    void Stop() {
        stopped_ = true;
        paused_ = false;
    }
    bool IsPaused() const { return paused_; }
    bool HasFocus() const { return focused_; }
    bool IsStopped() const { return stopped_; }

private:
    bool paused_ = false;
    bool focused_ = true;
    bool stopped_ = false;
};

}  // namespace VaroSDK
