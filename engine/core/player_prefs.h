// The per-app preference store: ints, floats and strings by key in a JSON file under the persistent folder.
#pragma once
#include <string>

namespace Engine {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to "<persistent>/PlayerPrefs.json"; false (with a log line) when the write failed.
    static bool Save();
    static std::string FilePath();
};

}  // namespace Engine
