#include "game/presentation/Fader.h"

#include <cmath>

#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "game/core/GameAssets.h"

Fader& Fader::Instance() {
    if (Fader* f = instance.Get()) return *f;
    Node* node = SceneManager::Persistent().CreateNode("Fader");
    auto* fader = node->AddComponent<Fader>();
    instance = fader;
    fader->Build();
    return *fader;
}

bool Fader::Busy() {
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
    Node* canvas = GetScene().CreateNode("Canvas", &GetNode());
    GetScene().CreateNode("Black", canvas);
    GetScene().CreateNode("Caption", canvas);
    group = 0;
}

Sequence Fader::Run(std::string scene, std::string caption) {
    busy = true;
    blocking = true;
    label = caption;
    co_await Fade(1, 0.32f);
    const LoadOperation& load = SceneManager::LoadAsync(scene);
    float t = 0;
    while (!load.done) {
        t += Time::unscaledDeltaTime;
        int dots = static_cast<int>(std::floor(3 * t)) % 3 + 1;
        label = caption + std::string(static_cast<size_t>(dots), '.');
        co_await NextFrame();
    }
    co_await NextFrame();
    co_await NextFrame();
    co_await Fade(0, 0.5f);
    blocking = false;
    busy = false;
}

Sequence Fader::Fade(float to, float seconds) {
    float from = group, t = 0;
    while (t < 1) {
        group = from + (to - from) * (3 * t * t - 2 * t * t * t);
        t += Time::unscaledDeltaTime / seconds;
        co_await NextFrame();
    }
    group = to;
}
