// Typing steps on the unscaled clock and the cut of the text's mesh.
#include "text_effects/mesh_type_write_effect.h"

#include <algorithm>
#include <limits>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/utf8.h"
#include "engine/ui/persistent_calls.h"

namespace GameFramework {
namespace {
// A paired tag with its content, and the content part of such a match (">", any run of characters, line
// feeds included, then "<"), as the tag pass reads them; made once for the process.
const Regex& TagPattern() {
    static const Regex pattern("<[^>]*>[^<]*</[^>]*>");
    return pattern;
}
const Regex& ContPattern() {
    static const Regex pattern(">(.|\n)*<");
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
    timePreChar = speed == 0 ? std::numeric_limits<float>::infinity() : 1 / speed;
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
        const std::string value = m.Value(input);
        const RegexInput tag(value);
        std::vector<RegexMatch> inner;
        ContPattern().Matches(tag, inner);
        // The content lies between the match's first ">" and its last "<" (what the content pattern finds;
        // read directly should the pattern run out of its limits).
        int open = 0, close = tag.length() - 1;
        if (!inner.empty()) {
            open = inner[0].index();
            close = inner[0].end() - 1;
        } else {
            open = static_cast<int>(Engine::Utf8::Length(value.substr(0, value.find('>'))));
            close = static_cast<int>(Engine::Utf8::Length(value.substr(0, value.rfind('<'))));
        }
        const auto codePoints = Engine::Utf8::Decode(value);
        sb += Engine::Utf8::Encode(std::u32string_view(codePoints)
                                       .substr(static_cast<std::size_t>(open) + 1,
                                               static_cast<std::size_t>(std::max(close - open - 1, 0))));
        for (int j = 0; j < tag.length(); ++j)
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
