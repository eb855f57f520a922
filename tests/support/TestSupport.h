#pragma once
// Helpers shared by the tests: a temporary folder, a log capture, and a scene fixture that
// steps frames the way the application does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

/// A fresh folder under the system's temporary directory, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// Collects every log line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const { return lines_; }
    int Warnings() const;
    bool Contains(const std::string& text) const;

private:
    int id_;
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
};

/// Runs frames of one live scene through the application's own frame step (FrameStep), with a
/// chosen real time step.
class SceneFixture : public ::testing::Test {
protected:
    SceneFixture();
    ~SceneFixture() override;
    void Step(float dt = 1.0f / 60.0f);   ///< one frame
    void StepFor(float seconds, float dt = 1.0f / 60.0f);
    Scene scene{"Test"};
};
