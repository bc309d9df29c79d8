// The app's folders, platform and locale, as the player was configured.
#pragma once
#include <string>

namespace Engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsEditor, OSXEditor, LinuxPlayer, WindowsPlayer };
const char* RuntimePlatformName(RuntimePlatform platform);

class Application {
public:
    // Stands in for the app's own package; "jar:file://<dataPath>!/assets/x" reads "<dataPath>/assets/x".
    static const std::string& dataPath();
    static const std::string& persistentDataPath();
    // Android: "jar:file://<dataPath>!/assets"; elsewhere "<dataPath>/StreamingAssets".
    static std::string streamingAssetsPath();
    static RuntimePlatform platform();
    static bool isEditor();
    static bool isMobilePlatform();
    // A locale name such as "zh-CN" or "en-US".
    static const std::string& locale();
    static const std::string& version();
    static const std::string& identifier();

    static void SetDataPath(std::string path);
    static void SetPersistentDataPath(std::string path);
    static void SetPlatform(RuntimePlatform platform);
    static void SetLocale(std::string locale);
    static void SetVersion(std::string version);
    static void SetIdentifier(std::string identifier);

    static void Quit();
    static bool quitRequested();
};

}  // namespace Engine
