// Times the text effects' mesh work against the plain text rebuild of the same text, in the same run: the
// rich text's rebuild of a 10,000-character text with 200 links and images (and of an unbalanced one), and
// the outline effect on 10,000 quads. Goal: each effect adds at most twice the plain rebuild's time. Texts
// of bold pairs with no "=" anywhere (80,000 pairs, a chat log, 1 MiB) show that a rebuild stays linear in
// its tags.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/utf8.h"
#include "engine/player/player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "text_effects/font_outline.h"
#include "text_effects/image_text.h"
#include "text_effects/text_effect_types.h"

namespace {
using GameFramework::FontOutline;
using GameFramework::ImageText;

// The metrics set one default advance and no per-glyph widths, so line widths are easy to work
// out: at font size 10 a letter takes 10 units, and 100 of them fill the 1000-wide rect that
// Scene::Make gives each text.
std::shared_ptr<Engine::Font> BenchFont() {
    Engine::FontMetrics m;
    m.name = "Bench";
    m.fontSize = 10;
    m.lineHeight = 12;
    m.defaultAdvance = 10;
    return std::make_shared<Engine::Font>(m);
}

// Words, some bold or coloured, with a link or an image after every word until there are 100 of each, in
// 10,000 code points.
std::string RichSource() {
    // Length is counted in code points, not bytes, and the result has exactly 10,000 of them.
    // Markup counts links and images together: even numbers become links and odd ones images, so
    // 200 gives 100 of each, the images being named icons/i1, icons/i3 and so on to icons/i199.
    std::string text;
    std::size_t length = 0;
    int markup = 0;
    const char* words[] = {"alpha ", "beta ", "<b>gamma</b> ", "delta ", "<color=#FF8000>epsilon</color> ",
                           "zeta "};
    for (int w = 0; length < 10000; ++w) {
        std::string piece = words[w % 6];
        if (markup < 200) {
            piece += markup % 2 == 0 ? ImageText::GetLinkText("link" + std::to_string(markup),
                                                              "p" + std::to_string(markup))
                                     : ImageText::GetImageText("icons/i" + std::to_string(markup), 24);
            piece += ' ';
            ++markup;
        }
        const std::size_t n = Engine::Utf8::Length(piece);
        // A piece that would overshoot is replaced whole by plain letters, so no tag is cut in
        // half. With 9,990 code points so far and a piece of 30, ten x's are added and the loop
        // ends.
        if (length + n > 10000) piece = std::string(10000 - length, 'x');
        length += Engine::Utf8::Length(piece);
        text += piece;
    }
    return text;
}

// Thousands of opening tags and no closing one, and quad and link openings that never close.
std::string UnbalancedSource() {
    std::string text;
    const char* pieces[] = {"<b>", "<color=red>", "<size=3>", "<i>", "<quad ", "<a href=", "x "};
    // The seven pieces are 41 characters together, so 243 full turns give 9,963 and the cut falls
    // inside the next link opening, leaving "<a hre" as the last six characters. Everything is
    // ASCII, so cutting by bytes below also cuts at 10,000 code points.
    for (int i = 0; Engine::Utf8::Length(text) < 10000; ++i) text += pieces[i % 7];
    return text.substr(0, 10000);
}

// 10,000 drawn letters in lines of 100.
std::string QuadSource() {
    std::string text;
    for (int line = 0; line < 100; ++line) {
        // The starting letter moves on by one with each line, so neighbouring lines differ. The
        // line breaks come on top of the 10,000 letters, which makes the string 10,100 characters
        // long.
        for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + (line + i) % 26);
        text += '\n';
    }
    return text;
}

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    // The final size is known up front (80,000 chat lines of 24 bytes are 1,920,000), so the
    // string is not reallocated as it grows.
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}
std::string BoldPairsSource() { return Repeated("<b>x</b> ", 80000); }
std::string ChatSource() { return Repeated("<b>Bob</b>: hello there\n", 80000); }
std::string MiBOfBoldPairsSource() { return Repeated("<b>x</b>", (1 << 20) / 8); }

// Holds the player and the canvas that the benchmarks' texts are placed under. The player is built
// in the initializer list, before the body creates any object, and the effect types are registered
// before Make adds a component.
struct Scene {
    Scene() : player(Options()) {
        Engine::Screen::SetResolution(1080, 1920);
        UIComponment::RegisterTextEffectTypes();
        canvas = Engine::GameObject::Create<Engine::RectTransform>("Canvas");
        canvas->AddComponent<Engine::Canvas>();
    }
    static Engine::PlayerOptions Options() {
        Engine::PlayerOptions o;
        o.dataPath = o.persistentDataPath = std::filesystem::temp_directory_path();
        return o;
    }
    // Builds a text of type T under the canvas with the same font, size and rect for every T, so a
    // plain text and an effect differ only in the work being compared.
    template <class T>
    T* Make(const std::string& content) {
        auto* go = Engine::GameObject::Create<Engine::RectTransform>("Text", canvas->transform());
        static_cast<Engine::RectTransform*>(go->transform())->SetSizeDelta({1000, 1000});
        auto* text = go->AddComponent<T>();
        text->SetFont(BenchFont());
        text->SetFontSize(10);
        // 100 lines of height 12 need 1,200 units and the rect is 1,000 high. Overflow keeps the
        // lines that do not fit, so all 10,000 quads stay in the mesh.
        text->SetVerticalOverflow(Engine::VerticalWrapMode::Overflow);
        // The branch must be if constexpr: it is dropped for Engine::Text, so dicSprite is needed
        // only on ImageText. The odd numbers match the image names RichSource writes, and the
        // sprites are in place before SetText.
        if constexpr (std::is_same_v<T, ImageText>)
            for (int k = 1; k < 200; k += 2) {
                const std::string path = "icons/i" + std::to_string(k);
                auto sprite =
                    Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(path, 24, 24), {0, 0, 24, 24});
                sprite->SetName(path);
                text->dicSprite().Set(path, sprite);
            }
        text->SetText(content);
        text->Rebuild();  // the pool and the first mesh are made outside the timing
        return text;
    }
    Engine::Player player;
    Engine::GameObject* canvas = nullptr;
};

// Built on first use, after main has initialized the library, and then shared by every benchmark
// until the process ends.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Times both the dirtying and the rebuild. The library may call a benchmark function several times
// while it settles the iteration count, and each call makes a new text in the shared scene, so the
// finished one is deactivated at the end.
void Rebuild(benchmark::State& state, Engine::Text* text) {
    for (auto _ : state) {
        text->SetVerticesDirty();  // a rich text rebuilds its records here
        text->Rebuild();
        benchmark::DoNotOptimize(text->mesh().vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(text->mesh().TriangleStream().size());
    text->gameObject()->SetActive(false);
}

void BM_PlainRebuildOfTheRichSource(benchmark::State& state) {
    Rebuild(state, TheScene().Make<Engine::Text>(RichSource()));
}
void BM_ImageTextRebuild(benchmark::State& state) {
    auto* text = TheScene().Make<ImageText>(RichSource());
    // Both counters should read 100 for this source; other values mean the text no longer holds
    // the markup the benchmark is meant to time.
    state.counters["links"] = static_cast<double>(text->hrefList().size());
    state.counters["images"] = static_cast<double>(text->imgList().size());
    Rebuild(state, text);
}
void BM_PlainRebuildOfTheUnbalancedSource(benchmark::State& state) {
    Rebuild(state, TheScene().Make<Engine::Text>(UnbalancedSource()));
}
void BM_ImageTextRebuildUnbalanced(benchmark::State& state) {
    Rebuild(state, TheScene().Make<ImageText>(UnbalancedSource()));
}
void BM_PlainRebuildOf10000Quads(benchmark::State& state) {
    Rebuild(state, TheScene().Make<Engine::Text>(QuadSource()));
}
void BM_FontOutlineOn10000Quads(benchmark::State& state) {
    auto* text = TheScene().Make<Engine::Text>(QuadSource());
    // The outline is added after Make's untimed rebuild, which therefore ran on the plain text
    // alone.
    text->gameObject()->AddComponent<FontOutline>();
    Rebuild(state, text);
}
void BM_PlainRebuildOf80000BoldPairs(benchmark::State& state) {
    Rebuild(state, TheScene().Make<Engine::Text>(BoldPairsSource()));
}
void BM_PlainRebuildOf80000ChatLines(benchmark::State& state) {
    Rebuild(state, TheScene().Make<Engine::Text>(ChatSource()));
}
void BM_ImageTextRebuildOf80000ChatLines(benchmark::State& state) {
    Rebuild(state, TheScene().Make<ImageText>(ChatSource()));
}
void BM_PlainRebuildOf1MiBOfBoldPairs(benchmark::State& state) {
    Rebuild(state, TheScene().Make<Engine::Text>(MiBOfBoldPairsSource()));
}
void BM_FontOutlineShadowGradientOn10000Quads(benchmark::State& state) {
    auto* text = TheScene().Make<Engine::Text>(QuadSource());
    auto* outline = text->gameObject()->AddComponent<FontOutline>();
    // Switches on all four options over the same quads as the plain outline benchmark, so the gap
    // between those two timings is the cost of the options.
    outline->UseShadow = outline->UseTextGradient = outline->UseShadowGradient = outline->UseSpacing = true;
    outline->TextSpacing = 1;
    Rebuild(state, text);
}

// The registered names are the function names, and main looks results up by the same strings.
// After a rename on one side only, PrintAdded finds nothing and leaves the line out without a
// message.
BENCHMARK(BM_PlainRebuildOfTheRichSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageTextRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRebuildOfTheUnbalancedSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageTextRebuildUnbalanced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRebuildOf10000Quads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontOutlineOn10000Quads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontOutlineShadowGradientOn10000Quads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRebuildOf80000BoldPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRebuildOf80000ChatLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageTextRebuildOf80000ChatLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRebuildOf1MiBOfBoldPairs)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // A single run's time, or with --benchmark_repetitions the median of the repetitions.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.repetitions)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        // The base class prints the usual table; this override only adds the bookkeeping.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Prints nothing when either benchmark has no recorded time, for example when a filter left it
// out, or when the plain time is not above zero, which would spoil the division.
void PrintAdded(const RatioReporter& r, const char* effect, const char* plain) {
    auto e = r.times.find(effect), p = r.times.find(plain);
    if (e == r.times.end() || p == r.times.end() || p->second <= 0) return;
    // This is the extra time as a multiple of the plain time, not the total: an effect at 300
    // against a plain 100 adds 2.00 and still meets the goal, while 310 adds 2.10 and misses it.
    const double added = (e->second - p->second) / p->second;
    std::printf("%-44s adds %5.2fx the plain rebuild (%.0f us over %.0f us)  goal <= 2: %s\n", effect, added,
                e->second - p->second, p->second, added <= 2 ? "met" : "MISSED");
}
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The comparisons come after the run because the reporter's times are filled during it. Each
    // pair uses the same source text for both sides.
    PrintAdded(reporter, "BM_ImageTextRebuild", "BM_PlainRebuildOfTheRichSource");
    PrintAdded(reporter, "BM_ImageTextRebuildUnbalanced", "BM_PlainRebuildOfTheUnbalancedSource");
    PrintAdded(reporter, "BM_FontOutlineOn10000Quads", "BM_PlainRebuildOf10000Quads");
    PrintAdded(reporter, "BM_FontOutlineShadowGradientOn10000Quads", "BM_PlainRebuildOf10000Quads");
    PrintAdded(reporter, "BM_ImageTextRebuildOf80000ChatLines", "BM_PlainRebuildOf80000ChatLines");
    benchmark::Shutdown();
    return 0;
}
