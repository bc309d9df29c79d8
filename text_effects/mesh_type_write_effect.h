// A typewriter for UI texts: the whole text is set at once and every mesh build keeps only the first n drawn
// characters, n growing by one step at a time on the unscaled clock.
#pragma once
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/text.h"
#include "text_effects/regex.h"

namespace GameFramework {

// Steps come at most one per frame, once more than 1 / speed seconds of unscaled time passed since the last
// (so the game's time scale never slows typing). There is one step per code point of the text, tag
// characters and white space included, while the cut counts drawn characters: steps over those reveal
// nothing new and only delay completion, which comes one step after the last character. onFinished is raised
// on completion, on a quick show and by Finish.
class MeshTypeWriteEffect : public Engine::BaseMeshEffect {
public:
    static constexpr const char* kFullTypeName = "GameFramework.MeshTypeWriteEffect";

    // Starts typing content at speed steps per second (0: never steps; -0, negative or no number: a step
    // every frame).
    void DoText(const std::string& content, float speed);
    // The whole text on the next frame, which also completes typing.
    void QuickShow();
    // Raises onFinished; typing goes on.
    void Finish();
    // The editor's "test" entry: a coloured sample with a control character and a line break, at speed 1.
    void Test();

    bool isComplete = false;
    Engine::Event<> onFinished;

    int num() const { return m_Num; }
    bool showing() const { return show; }
    // The tag pass's result: the content with every paired tag reduced to its content, and the positions of
    // the tag characters in the content (code points).
    const std::string& noRichText() const { return noRichStr; }
    const std::vector<int>& richPositions() const { return richPosList; }

    void Awake() override;
    void Update() override;
    void ModifyMesh(Engine::VertexHelper& vh) override;

    static void Register();

private:
    void ReplaceCharInTag(const std::string& content);
    void MarkDirty();

    int m_Num = 0;
    double m_time = 0;
    bool show = false;
    bool quickShow = false;
    std::string m_ShowString;
    std::string noRichStr;
    float timePreChar = 0;
    Engine::Ref<Engine::Text> m_Text;
    std::string sb;
    std::vector<int> richPosList;
    std::vector<Engine::UIVertex> tmpVertexList;
    int showLength_ = 0;  // m_ShowString in code points
};

}  // namespace GameFramework
