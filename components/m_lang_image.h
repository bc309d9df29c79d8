// A localized image: the sprite of an image key (an atlas name and a sprite name per language) goes into the
// engine's image component of its object, refreshed when the language changes.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "framework/core/full_type_name.h"
#include "framework/ui/i_ui_lang.h"

namespace GameFramework {

class ComponentTypeRegistration;

class MLangImage : public Engine::Component, public IUILang {
public:
    HGAME_FULL_TYPE_NAME(MLangImage, "MLangImage")

    // The sprite also sets the image to its native size.
    bool autoSetSize = true;

    std::string Key() const override { return key; }
    // Acts only for a key that differs; sets the sprite only once the image component is known.
    void Key(std::string value) override;
    // Stored only.
    std::string Value() const override { return m_Value; }
    void Value(std::string value) override { m_Value = std::move(value); }
    void Refresh() override;

    // The image component of the object, looked up on first use and kept.
    Engine::Image* Target();

    void Start() override;

private:
    friend class ComponentTypeRegistration;
    std::vector<std::string> ImageData() const;
    // Whether data names an atlas and a sprite; fewer than two entries are logged once per key.
    bool HasBothNames(const std::vector<std::string>& data);
    void ShowIfNamed(const std::vector<std::string>& data);

    std::string key;
    Engine::Ref<Engine::Image> target;
    std::string m_Value;
    // The current key's short image data has been logged.
    bool m_toldShortData = false;
};

}  // namespace GameFramework
