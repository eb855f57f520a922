#pragma once
// A scene that hears through a loopback device: frames run the way the application runs them
// (scene passes, then the frame's share of the mix), and everything mixed is kept in `mixed`
// (interleaved stereo float at 48 kHz) for measuring.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "support/TestSupport.h"

constexpr int kRate = 48000;
constexpr float kFrame = 1.0f / 60.0f;

/// A mono sine clip at 48 kHz.
inline std::unique_ptr<AudioClip> Tone(float hz, float seconds, float amplitude = 0.25f) {
    std::vector<float> pcm(static_cast<size_t>(std::lround(seconds * kRate)));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
    return AudioClip::FromFloat("tone", std::move(pcm), 1, kRate);
}

inline double Db(double ratio) { return 20 * std::log10(std::max(ratio, 1e-12)); }

class AudioFixture : public SceneFixture {
protected:
    explicit AudioFixture(int voices = 64) {
        AudioSystem::SetMasterVolume(1);
        AudioSystem::SetPaused(false);
        LoopbackSettings settings;
        settings.voices = voices;
        AudioSystem::UseDevice(CreateLoopbackDevice(settings));
        AudioSystem::SetSink(
            [this](std::span<const float> block, int) { mixed.insert(mixed.end(), block.begin(), block.end()); });
        ears = scene.CreateNode("Ears");
        listener = ears->AddComponent<AudioListener>();
    }
    ~AudioFixture() override {
        scene.Clear();
        AudioSystem::SetSink(nullptr);
        AudioSystem::Close();
        AudioSystem::SetPaused(false);
        AudioSystem::SetMasterVolume(1);
    }

    /// A source node at `position` playing nothing yet.
    AudioSource* Source(AudioClip* clip, glm::vec3 position = {0, 0, 0}, float blend = 1) {
        Node* n = scene.CreateNode("Source");
        n->SetPosition(position);
        auto* s = n->AddComponent<AudioSource>();
        s->clip = clip;
        s->spatialBlend = blend;
        return s;
    }

    /// Frames of 1/60 s for `seconds`: the scene's passes, then the frame's mix.
    void Run(float seconds) {
        int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            Step(kFrame);
            AudioSystem::Advance(kFrame);
        }
    }

    double Seconds() const { return static_cast<double>(mixed.size()) / 2 / kRate; }
    size_t FrameAt(double seconds) const { return static_cast<size_t>(std::llround(seconds * kRate)); }

    /// RMS of one channel (0 left, 1 right, -1 both) between two times, s.
    double Rms(double from, double to, int channel = -1) const {
        size_t a = FrameAt(from), b = std::min(FrameAt(to), mixed.size() / 2);
        double sum = 0;
        size_t n = 0;
        for (size_t f = a; f < b; ++f)
            for (int c = 0; c < 2; ++c)
                if (channel < 0 || channel == c) {
                    sum += static_cast<double>(mixed[2 * f + c]) * mixed[2 * f + c];
                    ++n;
                }
        return n ? std::sqrt(sum / n) : 0;
    }

    /// The first frame at or after `from` s whose level tops `threshold`; -1 if none.
    long FirstSound(double from = 0, float threshold = 1e-4f) const {
        for (size_t f = FrameAt(from); f < mixed.size() / 2; ++f)
            if (std::fabs(mixed[2 * f]) > threshold || std::fabs(mixed[2 * f + 1]) > threshold)
                return static_cast<long>(f);
        return -1;
    }
    /// The last frame whose level tops `threshold`; -1 if none.
    long LastSound(float threshold = 1e-4f) const {
        for (size_t f = mixed.size() / 2; f-- > 0;)
            if (std::fabs(mixed[2 * f]) > threshold || std::fabs(mixed[2 * f + 1]) > threshold)
                return static_cast<long>(f);
        return -1;
    }

    Node* ears = nullptr;
    AudioListener* listener = nullptr;
    std::vector<float> mixed;
};
