// Building the outlet map from a screen's IUIoutlet and looking outlets up.
#include "framework/ui/outlet_objects.h"

#include "framework/log/c_log.h"
#include "framework/ui/i_ui_outlet.h"

namespace GameFramework {

namespace {
// An outlet names a scene object, or a component whose object is meant.
Engine::GameObject* SceneObjectOf(Engine::Object* object) {
    if (auto* go = dynamic_cast<Engine::GameObject*>(object)) return go;
    if (auto* component = dynamic_cast<Engine::Component*>(object)) return component->gameObject();
    return nullptr;
}
}  // namespace

OutletObjects::OutletObjects(Engine::GameObject* root) : m_RootName(root ? root->name() : "null") {
    auto* outlet = root ? root->GetComponent<IUIoutlet>() : nullptr;
    if (!outlet) {
        CLog::Log("[" + m_RootName + "]对象未挂载Outlet组件");
        return;
    }
    for (const auto& info : outlet->OutletInfos()) {
        if (m_Objects.count(info.Name)) {
            CLog::Warning("[" + m_RootName + "] repeats the outlet name " + info.Name +
                          "; the first one is kept");
            continue;
        }
        m_Objects.emplace(info.Name, SceneObjectOf(info.Object.Get()));
    }
}

Engine::GameObject* OutletObjects::GetGameObject(const std::string& name) const {
    auto it = m_Objects.find(name);
    if (it != m_Objects.end())
        if (auto* object = it->second.Get()) return object;
    CLog::Warning("在[" + m_RootName + "]未找到GameObject对象,请在UIOutlet中设置:" + name);
    return nullptr;
}

}  // namespace GameFramework
