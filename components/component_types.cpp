// Registrations of the scene components with the engine's component registry: type names, fields, and the
// forms of the outlet records in data.
#include "components/component_types.h"

#include <string>

#include "components/anti_addiction.h"
#include "components/canvas_adaptive.h"
#include "components/gf_ui_lang_text.h"
#include "components/m_lang_image.h"
#include "components/model_click.h"
#include "components/model_outlet.h"
#include "components/model_video_btn.h"
#include "components/screen_fit_camera.h"
#include "components/sprite_atlas_list.h"
#include "components/ui_lang_text.h"
#include "components/ui_outlet.h"
#include "components/ui_polygon_image.h"
#include "components/ui_video_btn.h"
#include "components/varo_video_btn.h"
#include "engine/core/component_registry.h"
#include "engine/ui/persistent_calls.h"
#include "engine/ui/ui_component_types.h"

// The obsolete button is registered like the others, so old scenes still load.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace Engine {

// {"NodeName": "Head", "transform": "Model/Head"}
template <>
struct FieldParser<GameFramework::ModelOutlet::ModelOutletInfo> {
    // Fills a local record and moves it into out only at the end, so a failed parse leaves out as
    // it was.
    static bool Parse(const nlohmann::json& v, GameFramework::ModelOutlet::ModelOutletInfo& out,
                      const FieldContext& context, std::string& error) {
        if (!v.is_object()) return detail::Fail(error, "expected {\"NodeName\": name, \"transform\": path}");
        GameFramework::ModelOutlet::ModelOutletInfo info;
        // A missing key is no error and leaves the member at its default; a key with a bad value
        // fails the whole record, and the message is prefixed with the key's name.
        if (auto name = v.find("NodeName"); name != v.end())
            if (!FieldParser<std::string>::Parse(*name, info.NodeName, context, error))
                return detail::Fail(error, "\"NodeName\": " + error);
        if (auto node = v.find("transform"); node != v.end())
            if (!FieldParser<Ref<Transform>>::Parse(*node, info.transform, context, error))
                return detail::Fail(error, "\"transform\": " + error);
        out = std::move(info);
        return true;
    }
};

// {"Name": "BtnOk", "ComponentType": "Button", "Object": "Panel/Ok"}: the object, or its component of the
// registered type ComponentType ("" and "GameObject" mean the object itself).
template <>
struct FieldParser<GameFramework::OutletInfo> {
    // Reads ComponentType before it resolves Object, whatever the order of the keys in the JSON,
    // because the type decides whether the object itself or one of its components is stored.
    static bool Parse(const nlohmann::json& v, GameFramework::OutletInfo& out, const FieldContext& context,
                      std::string& error) {
        if (!v.is_object())
            return detail::Fail(error,
                                "expected {\"Name\": name, \"ComponentType\": type, \"Object\": path}");
        GameFramework::OutletInfo info;
        if (auto name = v.find("Name"); name != v.end())
            if (!FieldParser<std::string>::Parse(*name, info.Name, context, error))
                return detail::Fail(error, "\"Name\": " + error);
        if (auto type = v.find("ComponentType"); type != v.end())
            if (!FieldParser<std::string>::Parse(*type, info.ComponentType, context, error))
                return detail::Fail(error, "\"ComponentType\": " + error);
        // The path is resolved to a game object first; the component is then searched for on that
        // object alone, not on its children.
        Ref<GameObject> object;
        if (auto path = v.find("Object"); path != v.end())
            if (!FieldParser<Ref<GameObject>>::Parse(*path, object, context, error))
                return detail::Fail(error, "\"Object\": " + error);
        // Without an object the record is still accepted with Object unset, even if ComponentType
        // names a type.
        if (GameObject* go = object.Get()) {
            if (info.ComponentType.empty() || info.ComponentType == "GameObject") {
                info.Object = go;
            } else {
                // The registered name has to match exactly. If the object carries several live
                // components of that type, the first in its list is taken.
                for (const auto& component : go->components())
                    if (!component->IsDestroyed() &&
                        ComponentRegistry::NameOf(*component) == info.ComponentType) {
                        info.Object = component.get();
                        break;
                    }
                // Unlike a missing object, a missing component is an error: for an object "Ok"
                // without a Button the message reads "Object": 'Ok' has no Button.
                if (!info.Object)
                    return detail::Fail(error,
                                        "\"Object\": '" + go->name() + "' has no " + info.ComponentType);
            }
        }
        out = std::move(info);
        return true;
    }
};

}  // namespace Engine

namespace GameFramework {

namespace {
using Json = nlohmann::json;
using Registry = Engine::ComponentRegistry;
using Engine::FieldContext;

// A match value of a canvas scaler: a number from 0 to 1.
template <class T>
auto UnitRange(float T::*member) {
    // The returned setter parses into a local and checks the range before it writes, so a refused
    // value leaves the target's member unchanged.
    return [member](T& target, const Json& value, const FieldContext& context, std::string& error) {
        float parsed = 0;
        if (!Engine::FieldParser<float>::Parse(value, parsed, context, error)) return false;
        // Both ends are allowed: 0 and 1 pass, 1.2 and -0.1 fail. NaN fails too, because the test
        // is negated.
        if (!(parsed >= 0 && parsed <= 1))
            return Engine::detail::Fail(error, "expected a number from 0 to 1");
        target.*member = parsed;
        return true;
    };
}

void InstallAll() { ComponentTypeRegistration::Install(); }
}  // namespace

// This is a member of a class, not a free function, because LocalizedText names that class as a
// friend; its private key could not be reached otherwise.
void ComponentTypeRegistration::Install() {
    using Tools::ModelVideoBtn;
    using Tools::UIVideoBtn;
    // The strings are the names that data uses and the pointers are the members they fill. A C++
    // member can be renamed freely, but a changed string, even the spelling of UseThisMousDwon,
    // would no longer match existing scenes and prefabs.
    Registry::Register<ModelVideoBtn>(ModelVideoBtn::kFullTypeName)
        .Field("UseThisMousDwon", &ModelVideoBtn::UseThisMousDwon)
        .Field("videoID", &ModelVideoBtn::videoID)
        .Field("AutoCallBtnShow", &ModelVideoBtn::AutoCallBtnShow);
    // Base brings in the fields described for Button, so only the button's own additions are
    // listed here.
    Registry::Register<UIVideoBtn>(UIVideoBtn::kFullTypeName)
        .Base<Engine::Button>()
        .Field("videoID", &UIVideoBtn::videoID)
        .Field("AutoCallBtnShow", &UIVideoBtn::AutoCallBtnShow);
    Registry::Register<VaroVideoBtn>(VaroVideoBtn::kFullTypeName).Base<Engine::Button>();

    // Described, not registered: LocalizedText has a pure virtual Get, so no object of it can be
    // made. The two concrete texts below take the key field from it through Base.
    Registry::Describe<LocalizedText>().Field("key", &LocalizedText::key);
    Registry::Register<UILangText>(UILangText::kFullTypeName).Base<LocalizedText>();
    Registry::Register<GFUILangText>(GFUILangText::kFullTypeName).Base<LocalizedText>();
    // Has no LocalizedText base here, so it lists a key field of its own.
    Registry::Register<MLangImage>(MLangImage::kFullTypeName)
        .Field("key", &MLangImage::key)
        .Field("autoSetSize", &MLangImage::autoSetSize);

    Registry::Register<AntiAddiction>(AntiAddiction::kFullTypeName)
        .Field("AntiAddictionTxt", &AntiAddiction::AntiAddictionTxt);

    // The two match values go through UnitRange, so a number outside 0 to 1 in data is reported as
    // an error instead of reaching the canvas scaler.
    Registry::Register<CanvasAdaptive>(CanvasAdaptive::kFullTypeName)
        .Field("whRatioConst", &CanvasAdaptive::whRatioConst)
        .Custom("widthControlsHeightFactor", UnitRange(&CanvasAdaptive::widthControlsHeightFactor))
        .Custom("heightControlsWidthFactor", UnitRange(&CanvasAdaptive::heightControlsWidthFactor))
        .Field("isHeightCtrWidthFixedWidth", &CanvasAdaptive::isHeightCtrWidthFixedWidth);
    Registry::Register<ScreenFitCamera>(ScreenFitCamera::kFullTypeName);

    Registry::Register<UIPolygonImage>(UIPolygonImage::kFullTypeName).Base<Engine::Image>();
    // pelmorEvent is filled from data by the engine's persistent-calls setter, while needCheck is
    // an ordinary field.
    Registry::Register<ModelClick>(ModelClick::kFullTypeName)
        .Custom("pelmorEvent", Engine::PersistentCallsSetter<ModelClick>(&ModelClick::pelmorEvent))
        .Field("needCheck", &ModelClick::needCheck);
    // The records of this outlet and the next are read by the FieldParser specialisations at the
    // top, which C++ requires to be declared before their first use.
    Registry::Register<ModelOutlet>(ModelOutlet::kFullTypeName)
        .Field("OutletInfos", &ModelOutlet::OutletInfos);
    // The name in data differs from the member's: data says OutletInfos, without the prefix.
    Registry::Register<UIOutlet>(UIOutlet::kFullTypeName).Field("OutletInfos", &UIOutlet::m_OutletInfos);
    Registry::Register<SpriteAtlasList>(SpriteAtlasList::kFullTypeName)
        .Field("AtlasList", &SpriteAtlasList::AtlasList);
}

void RegisterComponentTypes() {
    // The engine's types first: the components' fields build on theirs (Button, Image).
    Engine::RegisterUiComponentTypes();
    // Hands over the function instead of calling Install directly, which leaves it to the registry
    // to run the registrations.
    Registry::AddBuiltins(&InstallAll);
}

}  // namespace GameFramework
