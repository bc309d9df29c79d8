// The test agent stand-in's created flag.
#include "engine/device/ui_automation_agent.h"

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace Engine {
namespace {
// Lets one agent stay by counting those accepted: Awake checks the count before raising it, so the
// first agent persists and later ones destroy their object. Resetting the statics lets a new agent
// in.
int g_created = 0;
const bool kReset = Statics::OnReset([] { g_created = 0; }, Statics::Layer::Engine);

void InstallType() { ComponentRegistry::Register<UIAutomationAgent>(UIAutomationAgent::kClassName); }
}  // namespace

bool UIAutomationAgent::IsCreated() { return g_created > 0; }

int UIAutomationAgent::CreatedCount() { return g_created; }

void UIAutomationAgent::Awake() {
    if (g_created > 0) {
        Debug::LogWarning(std::string(kClassName) + ": an agent is already running; this one removes itself");
        Destroy(gameObject());
        // Leaving before the increment keeps the refused agent out of CreatedCount.
        return;
    }
    ++g_created;
    DontDestroyOnLoad(gameObject());
}

void UIAutomationAgent::RegisterType() { ComponentRegistry::AddBuiltins(&InstallType); }

}  // namespace Engine
