// Registrations of the engine's UI and camera components with the registry of type names, with the fields
// that prefabs and scenes set on them.
#include "engine/ui/ui_component_types.h"

#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/persistent_calls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace Engine {
namespace {
using Json = nlohmann::json;
using Registry = ComponentRegistry;

// Teaches the component registry how to build UI and camera components from data: which strings
// stand for which enum values, which type names exist and which JSON fields each one accepts.
// RegisterUiComponentTypes hands RegisterAll to the registry, and RegisterAll does the enum names
// first and the component types second. Within a type, Field stores into a member directly,
// Property goes through a setter, and Custom receives the raw JSON and reports failure through its
// return value and error text. Base gives a type the fields described for its base class. The
// results live in the registry; nothing here keeps state.
void RegisterEnums() {
    // The string is the spelling used in data and is independent of the enumerator beside it:
    // renaming the enumerator leaves existing data readable, changing the string does not.
    Registry::RegisterEnum<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                        {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                        {"WorldSpace", RenderMode::WorldSpace}});
    using Channels = AdditionalCanvasShaderChannels;
    Registry::RegisterEnum<Channels>({{"None", Channels::None},
                                      {"TexCoord1", Channels::TexCoord1},
                                      {"TexCoord2", Channels::TexCoord2},
                                      {"TexCoord3", Channels::TexCoord3},
                                      {"Normal", Channels::Normal},
                                      {"Tangent", Channels::Tangent}},
                                     true);
    using Scale = CanvasScaler::ScaleMode;
    Registry::RegisterEnum<Scale>({{"ConstantPixelSize", Scale::ConstantPixelSize},
                                   {"ScaleWithScreenSize", Scale::ScaleWithScreenSize},
                                   {"ConstantPhysicalSize", Scale::ConstantPhysicalSize}});
    using Match = CanvasScaler::ScreenMatchMode;
    Registry::RegisterEnum<Match>({{"MatchWidthOrHeight", Match::MatchWidthOrHeight},
                                   {"Expand", Match::Expand},
                                   {"Shrink", Match::Shrink}});
    using Aspect = AspectRatioFitter::AspectMode;
    Registry::RegisterEnum<Aspect>({{"None", Aspect::None},
                                    {"WidthControlsHeight", Aspect::WidthControlsHeight},
                                    {"HeightControlsWidth", Aspect::HeightControlsWidth},
                                    {"FitInParent", Aspect::FitInParent},
                                    {"EnvelopeParent", Aspect::EnvelopeParent}});
    using Fit = ContentSizeFitter::FitMode;
    // Only these two modes have a name; another enumerator needs its own pair here before data can
    // name it.
    Registry::RegisterEnum<Fit>(
        {{"Unconstrained", Fit::Unconstrained}, {"PreferredSize", Fit::PreferredSize}});
    using ImageType = Image::Type;
    Registry::RegisterEnum<ImageType>({{"Simple", ImageType::Simple},
                                       {"Sliced", ImageType::Sliced},
                                       {"Tiled", ImageType::Tiled},
                                       {"Filled", ImageType::Filled}});
    using Fill = Image::FillMethod;
    Registry::RegisterEnum<Fill>({{"Horizontal", Fill::Horizontal},
                                  {"Vertical", Fill::Vertical},
                                  {"Radial90", Fill::Radial90},
                                  {"Radial180", Fill::Radial180},
                                  {"Radial360", Fill::Radial360}});
    Registry::RegisterEnum<FontStyle>({{"Normal", FontStyle::Normal},
                                       {"Bold", FontStyle::Bold},
                                       {"Italic", FontStyle::Italic},
                                       {"BoldAndItalic", FontStyle::BoldAndItalic}});
    Registry::RegisterEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                                        {"UpperCenter", TextAnchor::UpperCenter},
                                        {"UpperRight", TextAnchor::UpperRight},
                                        {"MiddleLeft", TextAnchor::MiddleLeft},
                                        {"MiddleCenter", TextAnchor::MiddleCenter},
                                        {"MiddleRight", TextAnchor::MiddleRight},
                                        {"LowerLeft", TextAnchor::LowerLeft},
                                        {"LowerCenter", TextAnchor::LowerCenter},
                                        {"LowerRight", TextAnchor::LowerRight}});
    // "Overflow" is a name both here and in VerticalWrapMode; the template argument keeps the two
    // tables apart, as it does for "None" and "Normal" above.
    Registry::RegisterEnum<HorizontalWrapMode>(
        {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
    Registry::RegisterEnum<VerticalWrapMode>(
        {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
    using Direction = Slider::Direction;
    Registry::RegisterEnum<Direction>({{"LeftToRight", Direction::LeftToRight},
                                       {"RightToLeft", Direction::RightToLeft},
                                       {"BottomToTop", Direction::BottomToTop},
                                       {"TopToBottom", Direction::TopToBottom}});
}

// A setter that takes a rect transform of the same tree by path (null clears it).
template <class T>
auto RectSetter(void (T::*set)(RectTransform*)) {
    // The member pointer is captured by value, so the returned setter stays valid after RectSetter
    // has returned.
    return [set](T& target, const Json& value, const FieldContext& context, std::string& error) {
        Ref<RectTransform> rect;
        // A value that fails to parse returns before the setter runs, so the target keeps the rect
        // it had and error holds the parser's message.
        if (!FieldParser<Ref<RectTransform>>::Parse(value, rect, context, error)) return false;
        (target.*set)(rect.Get());
        return true;
    };
}

// The order of the calls in a chain carries meaning, as the note on Slider shows: a setter that
// depends on another value must be listed after it. Keep that order when adding fields.
void RegisterTypes() {
    // Anchors and pivot are listed before size and position, and the two offsets come last, so
    // where data gives both sizeDelta and offsets, the offsets are the later word.
    Registry::RegisterTransform<RectTransform>("RectTransform")
        .Base<Transform>()
        .Property("anchorMin", &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::SetAnchoredPosition)
        .Property("offsetMin", &RectTransform::SetOffsetMin)
        .Property("offsetMax", &RectTransform::SetOffsetMax);

    // Most values are stored straight into members; the layer name and the scale factor go through
    // setters. sortingLayerName follows sortingLayerID, so the name is the later of the two when
    // data has both.
    Registry::Register<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("sortingLayerID", &Canvas::sortingLayerID)
        .Custom("sortingLayerName",
                [](Canvas& canvas, const Json& value, const FieldContext& context, std::string& error) {
                    // Parsing into a local first means that a rejected value never reaches the
                    // canvas.
                    std::string name;
                    if (!FieldParser<std::string>::Parse(value, name, context, error)) return false;
                    canvas.SetSortingLayerName(name);
                    return true;
                })
        .Field("additionalShaderChannels", &Canvas::additionalShaderChannels)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
        .Property("scaleFactor", &Canvas::SetScaleFactor);
    // scaleFactor and referencePixelsPerUnit are the scaler's own members, distinct from the
    // Canvas fields of the same names; here scaleFactor is a plain field, while Canvas takes it
    // through a setter.
    Registry::Register<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI);
    // Both values go through setters, unlike the fitter below, whose members are written directly;
    // swapping Property for Field would bypass whatever the setter does.
    Registry::Register<AspectRatioFitter>("AspectRatioFitter")
        .Property("aspectMode", &AspectRatioFitter::SetAspectMode)
        .Property("aspectRatio", &AspectRatioFitter::SetAspectRatio);
    Registry::Register<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
    Registry::Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

    // Describe takes no type name, so Graphic is not something data can ask for by name; it only
    // supplies these fields to the types that list it as their Base.
    Registry::Describe<Graphic>()
        .Property("color", &Graphic::SetColor)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Property("material", &Graphic::SetMaterial);
    // The image's type and fillMethod are listed before fillAmount and fillOrigin, so the amount
    // and origin are set with the method already in place.
    Registry::Register<Image>("Image")
        .Base<Graphic>()
        .Property("sprite", &Image::SetSprite)
        .Property("type", &Image::SetType)
        .Property("preserveAspect", &Image::SetPreserveAspect)
        .Property("fillCenter", &Image::SetFillCenter)
        .Property("fillMethod", &Image::SetFillMethod)
        .Property("fillAmount", &Image::SetFillAmount)
        .Property("fillOrigin", &Image::SetFillOrigin);
    // color, raycastTarget and material come from Graphic and need no entry here; the text's own
    // fields all go through setters.
    Registry::Register<Text>("Text")
        .Base<Graphic>()
        .Property("text", &Text::SetText)
        .Property("font", &Text::SetFont)
        .Property("fontSize", &Text::SetFontSize)
        .Property("fontStyle", &Text::SetFontStyle)
        .Property("alignment", &Text::SetAlignment)
        .Property("lineSpacing", &Text::SetLineSpacing)
        .Property("supportRichText", &Text::SetSupportRichText)
        .Property("horizontalOverflow", &Text::SetHorizontalOverflow)
        .Property("verticalOverflow", &Text::SetVerticalOverflow);

    // As with Graphic, this has no name of its own: Button, Slider and Toggle below pick up
    // interactable and targetGraphic through Base.
    Registry::Describe<Selectable>()
        .Property("interactable", &Selectable::SetInteractable)
        .Field("targetGraphic", &Selectable::targetGraphic);
    // Each click sends the method to the target object (GameObject::SendMessage); see persistent_calls.h.
    Registry::Register<Button>("Button").Base<Selectable>().Custom(
        "onClick", PersistentCallsSetter<Button>(&Button::onClick));
    // The range and the step come before the value, so the value is clamped to the data's range; data never
    // raises onValueChanged.
    Registry::Register<Slider>("Slider")
        .Base<Selectable>()
        .Custom("fillRect", RectSetter(&Slider::SetFillRect))
        .Custom("handleRect", RectSetter(&Slider::SetHandleRect))
        .Property("direction", &Slider::SetDirection)
        .Property("minValue", &Slider::SetMinValue)
        .Property("maxValue", &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::SetWholeNumbers)
        .Property("value", &Slider::SetValueWithoutNotify);
    // graphic is listed before isOn, so the check graphic is already assigned when the state is
    // set. Like the slider's value, the state uses the setter without notification.
    Registry::Register<Toggle>("Toggle")
        .Base<Selectable>()
        .Field("graphic", &Toggle::graphic)
        .Property("isOn", &Toggle::SetIsOnWithoutNotify);
    // A name with no fields: data can add the component but has nothing to set on it. The same
    // holds for EventSystem.
    Registry::Register<GraphicRaycaster>("GraphicRaycaster");
    Registry::Register<EventSystem>("EventSystem");

    // The values are independent plain members, so data may give both orthographicSize and
    // fieldOfView whatever orthographic says; no check here relates one field to another.
    Registry::Register<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask);
}
// The single entry point for the registry. A new group of registrations has to be called from here
// to take part.
void RegisterAll() {
    RegisterEnums();
    RegisterTypes();
}
}  // namespace

// Passes the function itself rather than calling it, which leaves it to the registry to decide
// when the registrations run.
void RegisterUiComponentTypes() { ComponentRegistry::AddBuiltins(&RegisterAll); }

}  // namespace Engine
