// Build-time helper of the demo content: writes the metadata blobs that "Data/XRD" carries, one per name the
// launcher loads, into the folder given.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/core/code_module_loader.h"
#include "launcher/ato_setting.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hgame-sample-blobs OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    for (const auto& name : HotGameStart::ATOSetting::AOTMetaAssemblyABNames()) {
        std::ofstream file(out / name, std::ios::binary);
        const auto bytes = Engine::CodeModuleLoader::MakeAotMetadata("SampleGame." + name,
                                                                     "metadata of the sample game: " + name);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::cerr << "hgame-sample-blobs: cannot write " << (out / name) << "\n";
            return 1;
        }
    }
    return 0;
}
