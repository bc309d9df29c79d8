// The per-user key/value store in "UserData.txt": loaded once, read and written by key, saved on demand.
#pragma once
#include <string>

namespace GameFramework {

class UserDataPrefs {
public:
    // Loads the file once; a missing or unparsable file leaves the store empty (reported as client error
    // 1001).
    static void OnInit();
    // Writes the store when it changed since the last write. True when the file holds the store's records
    // (written now or unchanged); false when nothing could be written: not loaded yet (the file is never
    // overwritten then), storage disabled, or the write failed (the previous file stays intact).
    static bool OnSave();
    static bool IsLoaded();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // The switch of the framework's data pool that turns saving off (on by default).
    static void SetStorageEnabled(bool enabled);
    static bool IsStorageEnabled();

    // GamePath UserDataPath + "UserData.txt".
    static std::string FilePath();
    // The store's records in their file form.
    static std::string Serialize();
};

}  // namespace GameFramework
