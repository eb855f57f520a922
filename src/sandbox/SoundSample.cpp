// The "sounds" sample: every clip of the game's sound banks once, in a row (each id's variants
// one after another, a short gap between), then each background loop for a few seconds, then
// a few moments through the game's audio director in a one-wall house: a shot, the same shot
// suppressed, both again from behind the wall, a rapid burst with its tails, and a blast that
// deafens. The log names each clip or moment as it starts, with the time, so a WAV of the run
// can be read by ear.
//     sandbox --scene sounds
//     sandbox --headless --no-gpu --scene sounds --audio-out sounds.wav
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/assets/SoundBank.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/presentation/AudioDirector.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"
#include "sandbox/Sample.h"

namespace {
constexpr float kGap = 0.3f;        // s of quiet after each clip
constexpr float kLoopTime = 4.0f;   // s each loop plays
constexpr float kMoment = 1.6f;     // s between the director's moments

class SoundTour final : public Component {
public:
    void Awake() override {
        SoundBanks::Fill(assets);
        for (SoundBank* bank : assets.sounds)
            for (AudioClip* clip : bank->clips) queue.push_back({clip->Name(), clip, false, {}});
        for (AudioClip* loop : {assets.ambienceLoop, assets.tensionLoop, assets.ringLoop, assets.musicLoop})
            if (loop) queue.push_back({loop->Name(), loop, true, {}});
        GetNode().AddComponent<AudioListener>();
        source = GetNode().AddComponent<AudioSource>();
        source->spatialBlend = 0;
        Moments();
    }

    void OnDestroy() override { Game::Reset(); }

    void Update() override {
        clock += Time::unscaledDeltaTime;
        if (clock < nextAt) return;
        if (index >= queue.size()) {
            source->Stop();
            if (!done) QB_INFO("Sounds", "{:.2f} s: end", clock);
            done = true;
            Device::Quit();
            return;
        }
        const Item& item = queue[index++];
        source->Stop();
        QB_INFO("Sounds", "{:.2f} s: {}", clock, item.name);
        if (item.moment) {
            item.moment();
            nextAt = clock + kMoment;
            return;
        }
        source->clip = item.clip;
        source->loop = item.loop;
        source->volume = item.loop ? 0.8f : 0.9f;
        source->Play();
        nextAt = clock + (item.loop ? kLoopTime : item.clip->Length() + kGap);
    }

private:
    struct Item {
        std::string name;
        AudioClip* clip;
        bool loop;
        std::function<void()> moment;
    };

    /// A house of one wall along x = 4, the operator at the origin, and the director.
    void House() {
        Scene& scene = GetScene();
        auto* map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        map->visionSegments.push_back({4, -40, 4, 40});
        Game::Map = map;
        Game::Vision = scene.CreateNode("Vision")->AddComponent<VisionSystem>();
        Game::Vision->Init(map, nullptr, nullptr);
        Game::Player = scene.CreateNode("Operator")->AddComponent<PlayerController>();
        director = scene.CreateNode("Audio")->AddComponent<AudioDirector>();
        director->Init(&assets);
        Game::Audio = director;
        director->ambience->volume = 0.2f;
    }

    void Moments() {
        const glm::vec3 near{-2, 0, 3}, behind{7, 0, 3};
        auto add = [&](std::string name, std::function<void()> moment) {
            queue.push_back({"director: " + std::move(name), nullptr, false, std::move(moment)});
        };
        add("the operator's shot", [this, near] {
            House();
            director->PlayShot(true, near, 1, 1, 1, false);
        });
        add("suppressed", [this, near] { director->PlayShot(true, near, 1, 1, 1, true); });
        add("a hostile's shot behind the wall", [this, behind] { director->PlayShot(false, behind, 2, 1, 1, false); });
        add("a suppressed shot behind the wall", [this, behind] { director->PlayShot(true, behind, 1, 1, 1, true); });
        add("a rapid burst", [this, near] {
            for (int i = 0; i < 7; ++i)
                director->StartSequence([](AudioDirector* d, glm::vec3 at, int n) -> Sequence {
                    co_await RealSeconds(0.09f * n);
                    d->PlayShot(true, at, 1, 1, 1, false);
                }(director, near, i));
        });
        add("a blast that deafens", [this] {
            director->Play(SoundId::FragBlast, {3, 0, 5}, 1);
            director->Deafen(0.8f);
        });
        add("deafened: a shot", [this, near] { director->PlayShot(true, near, 1, 1, 1, false); });
    }

    GameAssets assets;
    std::vector<Item> queue;
    size_t index = 0;
    AudioSource* source = nullptr;
    AudioDirector* director = nullptr;
    double clock = 0, nextAt = 0.2;
    bool done = false;
};
}   // namespace

QB_SAMPLE(sounds) { scene.CreateNode("Sounds")->AddComponent<SoundTour>(); }
