// The patch run's share of each frame: what the frame's scopes spent so far.
#include "patch/frame_share.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "engine/core/statics.h"
#include "engine/core/time.h"

namespace CommonGameModule::Patch {
namespace {
struct Account {
    std::int64_t frame = -1;
    double spent = 0;  // by the scopes of this frame that closed
    int open = 0;      // scopes open now
    double start = 0;  // the outermost open scope's start
};
Account g_account;
const bool kReset = Engine::Statics::OnReset([] { g_account = Account{}; }, Engine::Statics::Layer::Patch);
}  // namespace

double FrameShare::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double FrameShare::Seconds() {
    return std::clamp(Engine::Time::unscaledDeltaTime() * FramePart, Least, Most);
}

FrameShare::FrameShare() {
    auto& a = g_account;
    if (a.open == 0) {
        if (a.frame != Engine::Time::frameCount()) {
            a.frame = Engine::Time::frameCount();
            a.spent = 0;
        }
        a.start = Now() - a.spent;
    }
    ++a.open;
    m_Start = a.start;
}

FrameShare::~FrameShare() {
    auto& a = g_account;
    if (a.open > 0 && --a.open == 0) a.spent = Now() - a.start;
}

bool FrameShare::Left(double most) const { return Now() - m_Start < std::min(Seconds(), most); }

}  // namespace CommonGameModule::Patch
