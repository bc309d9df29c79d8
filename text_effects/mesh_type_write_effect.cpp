// Typing steps on the unscaled clock and the cut of the text's mesh.
#include "text_effects/mesh_type_write_effect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/utf8.h"
#include "engine/ui/persistent_calls.h"

namespace GameFramework {
namespace {
// A paired tag with its content, as the tag pass reads it; made once for the process.
const Regex& TagPattern() {
    static const Regex pattern("<[^>]*>[^<]*</[^>]*>");
    return pattern;
}
}  // namespace

void MeshTypeWriteEffect::Awake() {
    m_time = Engine::Time::unscaledTime();
    m_Num = 0;
    show = quickShow = isComplete = false;
    m_Text = GetComponent<Engine::Text>();
    onFinished.AddListener(this, [this] { isComplete = true; });
}

void MeshTypeWriteEffect::DoText(const std::string& content, float speed) {
    m_time = Engine::Time::unscaledTime();
    m_Num = 0;
    isComplete = false;
    show = true;
    quickShow = false;
    m_ShowString = content;
    showLength_ = static_cast<int>(Engine::Utf8::Length(content));
    if (!m_Text) m_Text = GetComponent<Engine::Text>();
    if (m_Text) m_Text->SetText(content);
    if (m_Text && m_Text->supportRichText())
        ReplaceCharInTag(content);
    else
        noRichStr = content;
    // 1 / speed: +0 never steps, -0 and below step every frame; a speed that is no number steps every
    // frame too, so its text still shows.
    timePreChar = std::isnan(speed) ? -std::numeric_limits<float>::infinity() : 1 / speed;
    MarkDirty();  // also when the text was already this content: typing starts from nothing
}

void MeshTypeWriteEffect::QuickShow() { quickShow = true; }

void MeshTypeWriteEffect::Finish() { onFinished.Invoke(); }

void MeshTypeWriteEffect::Test() {
    DoText(std::string("<color=#FF0000>MeshTypeWriteEffect</color>") + '\x03' + "\nno rich text", 1);
}

void MeshTypeWriteEffect::MarkDirty() {
    if (m_Text) m_Text->SetVerticesDirty();
}

// The state is left before onFinished is raised, so a listener may start the next text with DoText.
void MeshTypeWriteEffect::Update() {
    if (!show) return;
    const auto keep = shared_from_this();  // a listener may destroy this component
    if (quickShow) {
        m_Num = showLength_;
        show = false;
        quickShow = false;
        MarkDirty();
        onFinished.Invoke();
        return;
    }
    const double now = Engine::Time::unscaledTime();
    if (!(now - m_time > timePreChar)) return;
    m_time = now;
    if (m_Num < showLength_) {
        // A position inside a tag (richPosList) takes its step like any other character.
        ++m_Num;
        MarkDirty();
        return;
    }
    m_Num = showLength_;
    show = false;
    MarkDirty();
    onFinished.Invoke();
}

void MeshTypeWriteEffect::ModifyMesh(Engine::VertexHelper& vh) {
    if (!IsActive()) return;
    vh.GetUIVertexStream(tmpVertexList);
    const std::size_t keep = std::min(tmpVertexList.size(), static_cast<std::size_t>(std::max(m_Num, 0)) * 6);
    tmpVertexList.resize(keep);
    vh.AddUIVertexTriangleStream(tmpVertexList);
}

void MeshTypeWriteEffect::ReplaceCharInTag(const std::string& content) {
    richPosList.clear();
    sb.clear();
    const RegexInput input(content);
    const std::string& source = input.utf8();
    std::vector<RegexMatch> tags;
    TagPattern().Matches(input, tags);
    std::size_t last = 0;
    for (const auto& m : tags) {
        sb.append(source, last, m.groups[0].byteStart - last);
        // The content lies between the match's first ">" and its last "<", which is what ">(.|\n)*<"
        // finds in it; read directly, as that expression's backtracking runs out of its limits on a long
        // content (a 1 MiB chat log inside one bold pair) where the answer is plain.
        const std::string value = m.Value(input);
        const auto codePoints = Engine::Utf8::Decode(value);
        const std::u32string_view tag(codePoints);
        const int open = static_cast<int>(tag.find(U'>'));
        const int close = static_cast<int>(tag.rfind(U'<'));
        sb += Engine::Utf8::Encode(tag.substr(static_cast<std::size_t>(open) + 1,
                                              static_cast<std::size_t>(std::max(close - open - 1, 0))));
        for (int j = 0; j < static_cast<int>(tag.size()); ++j)
            if (j < open || j > close) richPosList.push_back(m.index() + j);
        last = m.groups[0].byteEnd;
    }
    sb.append(source, last, std::string::npos);
    noRichStr = tags.empty() ? content : sb;
}

void MeshTypeWriteEffect::Register() {
    Engine::ComponentRegistry::Register<MeshTypeWriteEffect>(kFullTypeName)
        .Custom("onFinished",
                Engine::PersistentCallsSetter<MeshTypeWriteEffect>(&MeshTypeWriteEffect::onFinished));
}

}  // namespace GameFramework
