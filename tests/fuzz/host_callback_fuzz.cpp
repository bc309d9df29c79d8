// Fuzzes what the device host sends back: a callback's JSON payload as each reader takes it, and the
// callback delivered to the running SDK bridge ("afterVideo", "setVideoButtonStatus", "showPelmorGame", the
// back key, the screen and focus notices), with a rewarded-video request outstanding or not. Every reader
// agrees with the payload's parse, a payload that is no object reads every key as "", and no video request
// is ever answered twice.
// Input: the first byte picks the callback (low 3 bits) and whether a video of which kind is asked for
// first (bits 3 to 5); the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/device/device_host.h"
#include "engine/device/host_messages.h"
#include "engine/player/player.h"
#include "framework/sdk/ads_manager.h"
#include "framework/sdk/host_callback.h"
#include "framework/sdk/util.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "tests/fuzz/fuzz_player.h"

using namespace VaroSDK;

using FuzzSupport::Check;

namespace {

// A host that answers every call with the kind's neutral value: switches on (0), nothing ready, a release
// build.
class NeutralHost : public Engine::DeviceHost {
public:
    Engine::JavaValue CallStatic(const std::string&, const std::string&, const Engine::JavaArgs&,
                                 Engine::JavaType expected) override {
        switch (expected) {
            case Engine::JavaType::Bool: return false;
            case Engine::JavaType::Int: return 0;
            case Engine::JavaType::String: return Engine::JavaString(std::string());
            case Engine::JavaType::Void: break;
        }
        return {};
    }
};

constexpr const char* kCallbacks[] = {
    HostSDK::HostCallback::afterVideo,
    HostSDK::HostCallback::setVideoButtonStatus,
    HostSDK::HostCallback::showPelmorGame,
    "onBackPressedCallback",
    "onBackPressedCallbackIOS",
    "notifyScreenSizeChanged",
    "applicationWillResignActive",
    HostSDK::HostCallback::afterVideo,
};

Engine::Player* g_player = nullptr;
// How often each video request's handler ran.
std::map<std::uint64_t, int> g_answers;
std::uint64_t g_requests = 0;

void Readers(std::string_view payload) {
    const auto data = HostSDK::HostCallbackData::Parse(payload);
    if (!data.IsObject()) Check(data.Get("result").empty() && data.ToString() == "null");
    Check(Util::DataParse(payload).ToString() == data.ToString());
    const auto video = HostSDK::AfterVideoData::Parse(payload);
    Check(video.videoFlag == data.Get("videoFlag") && video.result == data.Get("result"));
    Check(video.IsSuccess() == (data.Get("result") == "0"));
    Check(HostSDK::ShowPelmorGameData::Parse(payload).gameName == data.Get("gameName"));
    Check(HostSDK::VideoButtonStatusData::Parse(payload).status == data.Get("status"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::EnableConsole(false);
    g_player = &FuzzSupport::FuzzPlayer("host");
    Engine::DeviceHost::Install(std::make_shared<NeutralHost>());
    VaroSDKManager::InitSDK();
    g_player->Step();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    Readers(payload);

    AdsManager* ads = AdsManager::Instance();
    Check(ads != nullptr);
    const int video = (data[0] >> 3) & 7;
    if (video < 3) {
        const std::uint64_t request = ++g_requests;
        ads->ShowVide(static_cast<VideFlag>(video),
                      [request](const std::string&, bool) { Check(++g_answers[request] == 1); });
        g_player->Step(0.25);  // past the request's wait: the host is asked
    }
    Engine::HostMessages::Post(VaroSDKManager::adsObjName, kCallbacks[data[0] & 7], payload);
    g_player->Step(0.05);
    Check(ads == AdsManager::Instance());
    Check(ads->PendingVideoCount() <= g_requests);
    return 0;
}
