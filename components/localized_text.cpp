// Localized texts: the first frame, key changes, refreshes, and an object without a text component.
#include "components/localized_text.h"

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "framework/log/c_log.h"

namespace GameFramework {

// Puts the text of a language key into the text component on the same object: Start does so on the
// first frame, Key after a change of key, and Refresh again for the same key. Each write goes
// through FindTextTarget, which searches again while no component is held but logs the lack only
// once.
Engine::Text* LocalizedText::FindTextTarget() {
    if (!textTarget) textTarget = GetComponent<Engine::Text>();
    if (Engine::Text* text = textTarget.Get()) return text;
    if (!m_toldNoText) {
        m_toldNoText = true;
        CLog::Error(Engine::ComponentRegistry::NameOf(*this) + ": '" + name() +
                    "' has no Text component; the text of key '" + key + "' is not shown");
    }
    return nullptr;
}

void LocalizedText::Start() {
    textTarget = GetComponent<Engine::Text>();
    if (Engine::Text* text = FindTextTarget()) text->SetText(Get(key));
}

void LocalizedText::Key(std::string value) {
    if (value == key) return;
    // Stored before the write, so a message about a missing component names the new key.
    key = std::move(value);
    Value(Get(key));
}

std::string LocalizedText::Value() const {
    const Engine::Text* text = textTarget.Get();
    return text ? text->text() : std::string();
}

void LocalizedText::Value(std::string value) {
    if (Engine::Text* text = FindTextTarget()) text->SetText(std::move(value));
}

void LocalizedText::Refresh() { Value(Get(key)); }

}  // namespace GameFramework
