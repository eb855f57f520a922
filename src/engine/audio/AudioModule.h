#pragma once
// The application's audio service. At start it opens the sound card, or, given a WAV path
// (--audio-out), a loopback device whose whole mix is written to that file; after each frame it
// mixes a loopback or silent device by the frame's real time. Leaving the foreground holds the
// mix; shutting down closes the device and finishes the file.
#include <string>

#include "engine/app/AppModule.h"
#include "engine/audio/WavFile.h"

class AudioModule final : public AppModule {
public:
    explicit AudioModule(const std::string& audioOut = {});
    const char* Name() const override { return "audio"; }
    void EndFrame() override;
    void OnPause(bool paused) override;
    void AddStats(nlohmann::json& stats) override;
    void Shutdown() override;

private:
    WavWriter wav_;
    std::string wavPath_;
    float wavPeak_ = 0;   // of everything written, full scale 1
};
