/*
 * Runs the scene switch as one coroutine over a canvas that lives in the persistent scene. Go
 * refuses a request while busy is set, otherwise it starts Run, which fades to black, switches the
 * old scene off, polls the load and fades back. Show is the one place that writes group, label and
 * blocking and copies them to the canvas, so Fade can start from whatever is on screen.
 */
#include "game/presentation/Fader.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "game/core/GameAssets.h"
#include "game/presentation/Ui.h"

Fader& Fader::Instance() {
    if (Fader* f = instance.Get()) return *f;
    Node* node = SceneManager::Persistent().CreateNode("Fader");
    auto* fader = node->AddComponent<Fader>();
    instance = fader;
    fader->Build();
    return *fader;
}

bool Fader::Busy() {
    // Reads the weak pointer directly, so asking never creates the fader.
    Fader* f = instance.Get();
    return f && f->busy;
}

void Fader::Go(const std::string& scene, const std::string& caption) {
    Fader& f = Instance();
    if (f.busy) return;
    f.StartSequence(f.Run(scene, caption));
}

void Fader::Build() {
    assets = GameAssets::Load();
    Node* canvasNode = GetScene().CreateNode("Canvas", &GetNode());
    RectTransform* root = canvasNode->AddComponent<RectTransform>();
    canvas = canvasNode->AddComponent<Canvas>();
    canvas->sortingOrder = SortingOrder;
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1920, 1080};
    canvas->matchWidthOrHeight = 1;
    groupComponent = canvasNode->AddComponent<CanvasGroup>();

    Image* black = Ui::Img(root, "Black", nullptr, {0.006f, 0.008f, 0.012f, 1});
    Ui::Fill(black->Rect());
    black->raycastTarget = true;   // swallows taps while the group blocks input

    Font* mono = assets && assets->fontMono ? assets->fontMono : Font::ForRole(FontRole::Mono);
    caption = Ui::Text(root, "Caption", mono, 26, Ui::Dim, TextAlign::BottomRight, "");
    Ui::Place(caption->Rect(), {1, 0}, {1, 0}, {-70, 56}, {900, 40});
    caption->SetCharacterSpacing(6);
    Show(0, "", false);
}

void Fader::Show(float alpha, const std::string& text, bool block) {
    group = alpha;
    label = text;
    blocking = block;
    if (groupComponent) {
        groupComponent->alpha = alpha;
        groupComponent->blocksRaycasts = block;
    }
    // Compares first, so a fade, which calls this each frame with the same text, doesn't set the
    // label again.
    if (caption && caption->Text() != text) caption->SetText(text);
}

// Both strings are taken by value because the coroutine lives on after Go has returned and its
// caller's strings may be gone.
Sequence Fader::Run(std::string scene, std::string text) {
    busy = true;
    Show(group, text, true);
    co_await Fade(1, 0.32f);
    HideOutgoing();
    const LoadOperation& load = SceneManager::LoadAsync(scene);
    float t = 0;
    while (!load.done) {
        t += Time::unscaledDeltaTime;
        // One to three dots, changing three times a second: t = 0.5 gives floor(1.5) % 3 + 1 = 2,
        // and t = 1 starts again at 1.
        int dots = static_cast<int>(std::floor(3 * t)) % 3 + 1;
        Show(group, text + std::string(static_cast<size_t>(dots), '.'), true);
        co_await NextFrame();
    }
    if (load.failed) ShowOutgoing();   // the scene stays: show it again
    hidden.clear();
    co_await NextFrame();
    co_await NextFrame();
    co_await Fade(0, 0.5f);
    Show(0, label, false);
    busy = false;
}

void Fader::HideOutgoing() {
    // Under the black the scene on its way out is never seen, but its cameras would go on
    // drawing it (shadow maps, the world, its canvases) every frame of the load: switch them off.
    hidden.clear();
    Scene* active = SceneManager::Active();
    // Relies on Fade ending with an exact Show(1); at any lower alpha the old scene would still
    // show through.
    if (!active || group < 1) return;
    auto off = [this](Component* c) {
        // Components that were already off are not recorded, so ShowOutgoing can't switch on
        // something the scene had disabled.
        if (!c->Enabled()) return;
        c->SetEnabled(false);
        hidden.push_back(c);
    };
    for (Camera* c : active->FindComponents<Camera>()) off(c);
    for (Light* l : active->FindComponents<Light>()) off(l);
    for (Canvas* c : active->FindComponents<Canvas>()) off(c);
}

void Fader::ShowOutgoing() {
    for (Weak<Component>& c : hidden)
        if (Component* live = c.Get()) live->SetEnabled(true);
    hidden.clear();
}

Sequence Fader::Fade(float to, float seconds) {
    float from = group, t = 0;
    while (t < 1) {
        // Smoothstep easing: a quarter of the way through a fade from 0 to 1 the alpha is 0.1875 -
        // 0.03125, about 0.16.
        Show(from + (to - from) * (3 * t * t - 2 * t * t * t), label, blocking);
        t += Time::unscaledDeltaTime / seconds;
        co_await NextFrame();
    }
    Show(to, label, blocking);
}
