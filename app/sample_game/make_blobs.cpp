// hgame-metadata-blobs: writes the metadata blobs that a game's code package "Data/XRD" carries, one per name
// the launcher loads, into the folder given (the demo content's build uses it, and so does a game's).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/core/code_module_loader.h"
#include "launcher/ato_setting.h"

int main(int argc, char** argv) {
    constexpr const char* kUsage =
        "usage: hgame-metadata-blobs OUT_DIR [GAME]   (GAME names the blobs' owner; default: SampleGame)\n";
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::cout << kUsage;
        return 0;
    }
    // An option is never taken for the folder to write into.
    if (argc < 2 || argc > 3 || first.starts_with("-") || (argc == 3 && argv[2][0] == '-')) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string game = argc == 3 ? argv[2] : "SampleGame";
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    for (const auto& name : HotGameStart::ATOSetting::AOTMetaAssemblyABNames()) {
        std::ofstream file(out / name, std::ios::binary);
        const auto bytes =
            Engine::CodeModuleLoader::MakeAotMetadata(game + "." + name, "metadata of " + game + ": " + name);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::cerr << "hgame-metadata-blobs: cannot write " << (out / name) << "\n";
            return 1;
        }
    }
    return 0;
}
