// What the two localized texts share: a language key whose text goes into the engine's text component of
// their object, refreshed when the language changes. Each takes its texts from its own table.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "framework/ui/i_ui_lang.h"

namespace GameFramework {

class ComponentTypeRegistration;

class LocalizedText : public Engine::Component, public IUILang {
public:
    std::string Key() const override { return key; }
    // Acts only for a key that differs from the current one.
    void Key(std::string value) override;
    // The text shown; "" while no text component has been found yet.
    std::string Value() const override;
    void Value(std::string value) override;
    void Refresh() override;

    void Start() override;

protected:
    // The text of textKey in the current language; the key itself when the table has none.
    virtual std::string Get(const std::string& textKey) const = 0;

private:
    friend class ComponentTypeRegistration;
    // The text component of the object, looked up and kept; null (logged once) when the object has none.
    Engine::Text* FindTextTarget();

    std::string key;
    Engine::Ref<Engine::Text> textTarget;
    bool m_toldNoText = false;
};

}  // namespace GameFramework
