// The rewarded-video buttons' table "VideoBtnConfig", read from the configuration package at the first
// lookup (and again after the bridge restarts), or installed by the game.
#pragma once
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/sdk/video_btn_data.h"

namespace GameFramework::SDK {

class VideoBtnManager {
public:
    static constexpr const char* kTableName = "VideoBtnConfig";

    // The row with that id; nothing (with a log line) when the table has none. Loads the table first when
    // it is not loaded; while the configuration package is not loaded it stays unloaded.
    static std::optional<VideoBtnData> GetVideoBtnData(int id);
    // Installs the caller's table and marks it loaded.
    static void SetVideoBtnData(std::map<int, VideoBtnData> table);

    static bool IsLoaded();
    // The next lookup reads the table again.
    static void ClearLoaded();

    // The rows of a table text: from its first "[" on, a JSON list of objects keyed by the row's field
    // names, the enumerations by number. Rows without an integer id, and fields of the wrong kind, are
    // logged; the row is skipped or the field keeps its default.
    static std::vector<VideoBtnData> ParseRows(std::string_view text);
};

}  // namespace GameFramework::SDK
