// The state-machine module's table, update walk and teardown.
#include "framework/fsm/fsm_manager.h"

#include <algorithm>

namespace GameFramework {

std::shared_ptr<Fsm::FsmBase> FsmManager::FindFsm(std::string_view fullName) const {
    auto it = m_Fsms.find(fullName);
    return it == m_Fsms.end() ? nullptr : it->second;
}

void FsmManager::AddFsm(std::shared_ptr<Fsm::FsmBase> fsm) {
    // A hook run while the machine was built may have registered one of the same name meanwhile.
    if (m_Fsms.count(fsm->FullName()))
        throw GameFrameworkException("Already exist FSM '" + fsm->FullName() + "'.");
    m_Fsms.emplace(fsm->FullName(), fsm);
    m_TempFsms.push_back(std::move(fsm));
}

bool FsmManager::DestroyFsmByFullName(std::string_view fullName, const Fsm::FsmBase* only) {
    auto it = m_Fsms.find(fullName);
    if (it == m_Fsms.end() || (only && it->second.get() != only)) return false;
    // Held across Shutdown: the machine's hooks may create or destroy machines, this one included.
    const auto fsm = it->second;
    fsm->Shutdown();
    auto again = m_Fsms.find(fullName);
    if (again != m_Fsms.end() && again->second == fsm) m_Fsms.erase(again);
    auto slot = std::find(m_TempFsms.begin(), m_TempFsms.end(), fsm);
    if (slot != m_TempFsms.end()) m_TempFsms.erase(slot);
    return true;
}

void FsmManager::Update(float elapseSeconds, float realElapseSeconds) {
    for (size_t i = 0; i < m_TempFsms.size(); ++i) {
        const auto fsm = m_TempFsms[i];
        if (fsm->IsDestroyed()) continue;
        fsm->Update(elapseSeconds, realElapseSeconds);
    }
}

void FsmManager::Shutdown() {
    const auto fsms = m_TempFsms;
    for (const auto& fsm : fsms) fsm->Shutdown();
    m_Fsms.clear();
    m_TempFsms.clear();
    IsInit = false;
}

}  // namespace GameFramework
