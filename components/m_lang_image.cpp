// Localized images: the first frame, key changes, refreshes, and image data without two names.
#include "components/m_lang_image.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "framework/core/game_frame_entry.h"
#include "framework/lang/lang_module.h"
#include "framework/log/c_log.h"
#include "framework/ui/ui_extension.h"

namespace GameFramework {

std::vector<std::string> MLangImage::ImageData() const {
    return GameFrameEntry::GetModule<LangModule>()->GetImageData(key);
}

bool MLangImage::HasBothNames(const std::vector<std::string>& data) {
    if (data.size() >= 2) return true;
    // The flag keeps a Refresh at each language change from repeating the report; Key clears it
    // when the key changes.
    if (!m_toldShortData) {
        m_toldShortData = true;
        CLog::Error("MLangImage: the image data of key '" + key + "' on '" + name() + "' holds " +
                    std::to_string(data.size()) +
                    " of the 2 names (atlas, sprite); the image is left as it is");
    }
    return false;
}

void MLangImage::ShowIfNamed(const std::vector<std::string>& data) {
    Engine::Image* image = target.Get();
    // The order of the tests matters: without an image the data is not judged, so the one report
    // is not used up, and the size is checked before data[1] is read. Data such as {"ui", ""} has
    // both entries but leaves the shown sprite alone.
    if (!image || !HasBothNames(data) || data[1].empty()) return;
    UIExtension::SetSprite(image, data[0], data[1], autoSetSize);
}

void MLangImage::Start() {
    target = GetComponent<Engine::Image>();
    ShowIfNamed(ImageData());
}

void MLangImage::Key(std::string value) {
    if (value == key) return;
    key = std::move(value);
    m_toldShortData = false;
    const auto data = ImageData();
    // Until Start or Target has found the image, the new key is only kept; Start then shows it.
    Engine::Image* image = target.Get();
    if (!image || !HasBothNames(data)) return;
    // Unlike the first frame, empty names go on: the sprite loader reports what it cannot load.
    UIExtension::SetSprite(image, data[0], data[1], autoSetSize);
}

void MLangImage::Refresh() {
    const auto data = ImageData();
    // The log line below reads both entries, so short data has to leave first. An empty sprite
    // name is still logged, then ShowIfNamed drops it.
    if (!HasBothNames(data)) return;
    CLog::LogByColor(Engine::Color{1, 0, 0, 1}, "str0:" + data[0], " str1:" + data[1]);
    ShowIfNamed(data);
}

Engine::Image* MLangImage::Target() {
    if (!target) target = GetComponent<Engine::Image>();
    return target.Get();
}

}  // namespace GameFramework
