// The UI pass of a mission HUD: a 1728 × 1080 canvas of 300 elements (rings with radial
// fills, plain bars, icons and labels in several scripts) where 40 labels change their text
// every frame (and, for comparison, 4 and none), laid out, shaped and batched into one draw
// list per frame. The "allocs" counter is the number of heap allocations per frame once the
// atlas holds every glyph.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "engine/core/Device.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiSystem.h"

// Every allocation of the process goes through here, so the steady state can be shown to make none.
namespace {
// Constant-initialised, so allocations made before static constructors run are counted correctly
// too. Relaxed order is enough for a plain total.
std::atomic<uint64_t> allocations{0};
}
extern "C" {
// glibc's own entry points. Defining malloc in the program replaces the library's, so the wrappers
// must forward here or they would call themselves. free needs no wrapper, since the blocks still
// come from glibc's heap.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
// Counts as one allocation however it ends: grown in place, moved, or acting as malloc when p is
// null.
void* realloc(void* p, size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}

namespace {
// A canvas built once and then edited in place: the constructor keeps pointers to the labels and
// rings that move, so Frame needs no search through the scene.
struct Hud {
    Scene scene{"Bench"};
    SpriteAtlas atlas{256};
    std::vector<Label*> changing;
    std::vector<Image*> rings;

    Hud() {
        Screen::width = 1728, Screen::height = 1080;
        SpritePaint::ImageRgba ring(96, 96), disc(96, 96);
        SpritePaint::Ring(ring, 48, 48, 40, 47);
        SpritePaint::Disc(disc, 48, 48, 47);
        Sprite* ringSprite = atlas.Add("ring", 96, 96, ring.pixels);
        Sprite* discSprite = atlas.Add("disc", 96, 96, disc.pixels);
        std::vector<Font*> fallbacks{Font::ForScript(FontScript::Korean), Font::ForScript(FontScript::Thai)};
        Font* mono = Font::ForRole(FontRole::Mono);
        Font* body = Font::ForRole(FontRole::Body);
        Font* display = Font::ForRole(FontRole::Display);
        for (Font* f : {mono, body, display}) f->SetFallbacks(fallbacks);

        Node* root = scene.CreateNode("Canvas");
        auto* rootRect = root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>()->scaleFactor = 1;
        auto make = [&](RectTransform* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
            Node* n = scene.CreateNode("E", parent->NodePtr());
            auto* r = n->AddComponent<RectTransform>();
            r->SetAnchors(anchor, anchor);
            r->SetAnchoredPosition(pos);
            r->SetSizeDelta(size);
            return r;
        };
        RectTransform* safe = make(rootRect, {0.5f, 0.5f}, {0, 0}, {1728, 1080});
        // Running total that the filler loop below relies on: 80 after the buttons, 200 after the
        // bars, 241 after the list, 260 after the static labels, 300 at the end. A change to one
        // block must keep its count right.
        int elements = 0;
        // 20 buttons: back disc, ring, progress ring, glyph — 80 elements.
        for (int i = 0; i < 20; ++i, elements += 4) {
            // Five to a row: i = 7 is column 2, row 1, so x = -100 - 280 = -380 and y = 100 + 150
            // = 250.
            RectTransform* b = make(safe, {1, 0}, {-100.0f - (i % 5) * 140, 100.0f + (i / 5) * 150}, {124, 124});
            auto* back = b->GetNode().AddComponent<Image>();
            back->sprite = discSprite, back->color = {0.02f, 0.03f, 0.04f, 0.38f};
            // The first ring stays whole as the track; the second, filled radially from the top,
            // is the one Frame animates.
            for (int k = 0; k < 2; ++k) {
                auto* r = make(b, {0.5f, 0.5f}, {0, 0}, {124, 124})->GetNode().AddComponent<Image>();
                r->sprite = ringSprite;
                if (k) r->type = ImageType::Filled, r->fillOrigin = FillOrigin::Top, rings.push_back(r);
            }
            make(b, {0.5f, 0.5f}, {0, 0}, {70, 70})->GetNode().AddComponent<Image>()->sprite = discSprite;
        }
        // 120 plain bars and marks, in groups that fade.
        for (int i = 0; i < 12; ++i) {
            RectTransform* g = make(safe, {0, 1}, {200.0f + i * 40, -300.0f - i * 20}, {300, 200});
            // Alpha runs from 0.5 to 0.94, so no group is fully opaque.
            g->GetNode().AddComponent<CanvasGroup>()->alpha = 0.5f + i * 0.04f;
            for (int k = 0; k < 9; ++k, ++elements)
                make(g, {0, 0}, {k * 30.0f, k * 12.0f}, {26, 6})->GetNode().AddComponent<Image>()->color = {1, 1, 1,
                                                                                                            0.3f};
            // The group's own node counts too: nine bars and one group make ten.
            ++elements;
        }
        // A masked list of 20 rows with a label each: 41 elements.
        RectTransform* view = make(safe, {0, 0.5f}, {300, 0}, {500, 400});
        view->GetNode().AddComponent<RectMask>();
        view->GetNode().AddComponent<Image>()->color = {0, 0, 0, 0.5f};
        ++elements;
        for (int i = 0; i < 20; ++i, elements += 2) {
            // Rows are 50 apart in a view 400 high. From the ninth on (offset -430, down to -980)
            // they lie past its lower edge, which gives the mask something to cut.
            RectTransform* row = make(view, {0.5f, 1}, {0, -30.0f - i * 50}, {480, 44});
            row->GetNode().AddComponent<Image>()->color = {1, 1, 1, 0.05f};
            auto* l = make(row, {0.5f, 0.5f}, {0, 0}, {460, 40})->GetNode().AddComponent<Label>();
            l->SetFont(body), l->SetFontSize(24), l->SetText(fmt::format("OPERATION {:02}", i + 1));
        }
        // Static labels in the mission HUD's languages, then the 40 that change every frame.
        const char* texts[] = {"MOVE", "이동", "AIM  ·  TAP TO FIRE", "조준  ·  탭하면 점사", "ROOMS 0/7", "บุกเข้า"};
        // Entered at 241, so it adds 19 labels; if the blocks above grow, it adds fewer and the
        // total stays 300.
        while (elements < 260) {
            auto* l = make(safe, {0, 1}, {100.0f + (elements % 7) * 200, -100.0f - (elements % 11) * 60}, {240, 40})
                          ->GetNode()
                          .AddComponent<Label>();
            l->SetFont(body), l->SetFontSize(26), l->SetText(texts[elements % 6]);
            // OpenType mark positioning, which Thai needs to place vowels and tone marks over
            // their consonants.
            l->SetFeatures({"mark", "mkmk"});
            ++elements;
        }
        for (int i = 0; i < 40; ++i, ++elements) {
            auto* l = make(safe, {0.5f, 0}, {-600.0f + (i % 10) * 120, 300.0f + (i / 10) * 50}, {110, 40})
                          ->GetNode()
                          .AddComponent<Label>();
            // Every fourth label uses the large display font: 10 of them, against 30 in mono.
            l->SetFont(i % 4 ? mono : display), l->SetFontSize(i % 4 ? 26 : 40);
            l->SetFeatures({"mark", "mkmk"});
            changing.push_back(l);
        }
        scene.Activate();
    }

    // Runs no scene step, so the time is that of the edits and the UI pass. A count above the
    // number of labels is clamped.
    void Frame(int frame, size_t changes = 40) {
        char buf[24];
        for (size_t i = 0; i < std::min(changes, changing.size()); ++i) {
            // Frame 100, label 3: v = 700 + 39 = 739, shown as "12:19". A step of 7 per frame
            // means no label keeps its text from one frame to the next.
            int v = frame * 7 + static_cast<int>(i) * 13;
            // Formats into the stack buffer and passes a view of the written length, since
            // format_to_n adds no terminator. A std::string here could add allocations of the
            // benchmark's own to the count.
            auto end = fmt::format_to_n(buf, sizeof buf - 1, "{:02}:{:02}", v / 60 % 60, v % 60).out;
            changing[i]->SetText(std::string_view(buf, static_cast<size_t>(end - buf)));
        }
        // Fills go from 0 to 0.99, each ring 17 steps ahead of the one before. They move even when
        // no label changes, so the zero case is not a still picture.
        for (size_t i = 0; i < rings.size(); ++i)
            rings[i]->fillAmount = static_cast<float>((frame + i * 17) % 100) / 100;
        UiSystem::Render(Screen::width, Screen::height);
    }
};

void BM_HudFrame(benchmark::State& state) {
    Hud hud;
    int frame = 0;
    // 7 and 3600 share no factor, so in 3600 frames each label passes through all 3600 minute and
    // second texts.
    for (int i = 0; i < 3600; ++i) hud.Frame(frame++);   // every clock text and glyph seen once
    uint64_t before = allocations.load();
    uint64_t frames = 0;
    auto changes = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        hud.Frame(frame++, changes);
        ++frames;
    }
    // Taken before the counters are filled in, because adding them allocates. The UI statistics
    // below are those of the last frame, not a mean.
    uint64_t made = allocations.load() - before;
    const UiFrameStats& s = UiSystem::Stats();
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(made) / std::max<uint64_t>(frames, 1));
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["graphics"] = s.graphics;
    state.counters["vertices"] = static_cast<double>(s.vertices);
}
// Argument: how many of the 40 clock labels change their text each frame.
BENCHMARK(BM_HudFrame)->Arg(40)->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond);

// Shapes a Latin and a Korean text in turn into one reused layout, without canvas or drawing; the
// time reported is the mean over both.
void BM_ShapeLabel(benchmark::State& state) {
    TextLayout t;
    ShapeSettings s;
    s.font = Font::ForRole(FontRole::Body);
    s.features = {"mark", "mkmk"};
    const char* texts[] = {"AIM  ·  TAP TO FIRE", "조준  ·  탭하면 점사"};
    int i = 0;
    for (auto _ : state) {
        t.Shape(texts[i++ & 1], s);
        benchmark::DoNotOptimize(t.Glyphs().data());
    }
}
BENCHMARK(BM_ShapeLabel)->Unit(benchmark::kMicrosecond);
}   // namespace
