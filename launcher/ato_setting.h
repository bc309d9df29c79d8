// Names of the blobs in the package "Data/XRD": the supplementary metadata of the modules compiled ahead of
// time, and the game's code module. Each carries ".bytes", which is cut off before the lookup.
#pragma once
#include <string>
#include <vector>

namespace HotGameStart {

class ATOSetting {
public:
    // The standard library's core, system and core-extension modules, the framework's and the scene
    // components' modules: "aaa1.bytes" ... "aaa5.bytes".
    static const std::vector<std::string>& GFAOTMetaAssemblyABNames();
    // The Protocol Buffers runtime module: "ggg.bytes".
    static const std::vector<std::string>& CustomAOTMetaAssemblyABNames();
    // A new list each time: the framework's names, then the custom ones.
    static std::vector<std::string> AOTMetaAssemblyABNames();
    // The game's code module: "acs.bytes".
    static const std::vector<std::string>& HotUpdateAssemblyABNames();

    // The name up to its last "." ("aaa1.bytes" -> "aaa1"); the name itself without one.
    static std::string WithoutExtension(const std::string& name);
};

}  // namespace HotGameStart
