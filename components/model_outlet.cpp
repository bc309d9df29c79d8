// The model's name index.
#include "components/model_outlet.h"

#include "framework/log/c_log.h"

namespace GameFramework {

const std::map<std::string, Engine::Ref<Engine::Transform>>& ModelOutlet::dicOutletInfo() {
    if (m_dicOutletInfo) return *m_dicOutletInfo;
    // The index exists before it is filled, so an empty OutletInfos also counts as built and is
    // not walked again.
    auto& index = m_dicOutletInfo.emplace();
    for (const auto& info : OutletInfos) {
        // emplace inserts nothing under a name already present and returns false in second, which
        // is how a repeat is noticed.
        if (!index.emplace(info.NodeName, info.transform).second)
            CLog::Warning("ModelOutlet: '" + name() + "' repeats the node name " + info.NodeName +
                          "; the first node is kept");
    }
    return index;
}

Engine::Transform* ModelOutlet::GetNode(const std::string& name) {
    const auto& index = dicOutletInfo();
    auto it = index.find(name);
    return it != index.end() ? it->second.Get() : nullptr;
}

}  // namespace GameFramework
