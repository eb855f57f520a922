// The "sounds" sample: every clip of the game's sound banks once, in a row (each id's variants
// one after another, a short gap between), then each background loop for a few seconds. The
// log names each clip as it starts, with the time, so a WAV of the run can be read by ear.
//     sandbox --scene sounds
//     sandbox --headless --no-gpu --scene sounds --audio-out sounds.wav
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/scene/Time.h"
#include "game/assets/SoundBank.h"
#include "sandbox/Sample.h"

namespace {
constexpr float kGap = 0.3f;        // s of quiet after each clip
constexpr float kLoopTime = 4.0f;   // s each loop plays

class SoundTour final : public Component {
public:
    void Awake() override {
        library = SoundBanks::Build();
        for (auto& bank : library->banks)
            if (bank)
                for (AudioClip* clip : bank->clips) queue.push_back({clip, false});
        for (AudioClip* loop : {library->ambienceLoop, library->tensionLoop, library->ringLoop, library->musicLoop})
            if (loop) queue.push_back({loop, true});
        GetNode().AddComponent<AudioListener>();
        source = GetNode().AddComponent<AudioSource>();
        source->spatialBlend = 0;
    }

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
        source->clip = item.clip;
        source->loop = item.loop;
        source->volume = item.loop ? 0.8f : 0.9f;
        source->Play();
        QB_INFO("Sounds", "{:.2f} s: {}", clock, item.clip->Name());
        nextAt = clock + (item.loop ? kLoopTime : item.clip->Length() + kGap);
    }

private:
    struct Item {
        AudioClip* clip;
        bool loop;
    };
    std::unique_ptr<SoundLibrary> library;
    std::vector<Item> queue;
    size_t index = 0;
    AudioSource* source = nullptr;
    double clock = 0, nextAt = 0.2;
    bool done = false;
};
}   // namespace

QB_SAMPLE(sounds) { scene.CreateNode("Sounds")->AddComponent<SoundTour>(); }
