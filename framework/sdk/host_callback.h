// The device host's callbacks on "VaroSDKManager": method names, keys, and the parse of their JSON payloads.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace VaroSDK::HostSDK {

struct HostCallback {
    static constexpr const char* showPelmorGame = "showPelmorGame";
    static constexpr const char* afterVideo = "afterVideo";
    static constexpr const char* setVideoButtonStatus = "setVideoButtonStatus";
};

// A callback payload: a JSON object whose values are read as text, a missing key as "".
// The implicit moves are noexcept as the JSON value's are; the exception check sees a throw in a branch of
// the JSON library's value constructor that a move never takes.
class HostCallbackData {  // NOLINT(bugprone-exception-escape)
public:
    // A payload that is not a JSON object logs an error and reads every key as "".
    static HostCallbackData Parse(std::string_view data);

    bool IsObject() const { return object_.is_object(); }
    // A string's text; another value's JSON text; "" for null or a missing key.
    std::string Get(std::string_view key) const;
    // The parsed object as JSON text; "null" when the payload was not an object.
    std::string ToString() const;

private:
    nlohmann::json object_;
};

// showPelmorGame: start this game.
struct ShowPelmorGameData {
    std::string gameName;
    static ShowPelmorGameData Parse(std::string_view data);
};

// afterVideo: the video ended; "videoFlag" echoes the flag number, "result" "0" is success.
struct AfterVideoData {
    std::string videoFlag;
    std::string result;
    bool IsSuccess() const { return result == "0"; }
    static AfterVideoData Parse(std::string_view data);
};

// setVideoButtonStatus: "0" hide, "1" visible not clickable, "2" ready.
struct VideoButtonStatusData {
    std::string status;
    static VideoButtonStatusData Parse(std::string_view data);
};

}  // namespace VaroSDK::HostSDK
