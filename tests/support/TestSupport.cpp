/*
 * Gives tests a throwaway folder, a record of log lines and a scene run by hand. Folder and log
 * sink last as long as their objects, so a test holds them as locals. The scene fixture resets the
 * global clock before and after each test, and input before it, so that no state carries over;
 * every frame goes through Step.
 */
#include "support/TestSupport.h"

#include <filesystem>
#include <random>

#include "engine/input/Input.h"
#include "engine/scene/FrameStep.h"
#include "engine/scene/Time.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    path_ = (fs::temp_directory_path() / ("qbtest-" + std::to_string(rd()) + std::to_string(rd()))).string();
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away write access, which would block the removal. The error code
    // overloads keep a failure from throwing out of the destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so a capture must not be copied or moved while
    // registered.
    id_ = Log::AddSink([this](LogLevel level, const std::string& line) {
        lines_.push_back(line);
        levels_.push_back(level);
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

int LogCapture::Warnings() const {
    int n = 0;
    for (auto l : levels_) n += l != LogLevel::Info;
    return n;
}

bool LogCapture::Contains(const std::string& text) const {
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

SceneFixture::SceneFixture() {
    Time::Reset();
    Input::Reset();
}

SceneFixture::~SceneFixture() {
    scene.Clear();
    Time::Reset();
}

void SceneFixture::Step(float dt) {
    struct Host final : FrameHost {
        Scene* scene;
        explicit Host(Scene* s) : scene(s) {}
        void CollectScenes(std::vector<Scene*>& out) override { out.push_back(scene); }
    } host(&scene);
    FrameStep::Run(dt, host);
}

void SceneFixture::StepFor(float seconds, float dt) {
    // The small slack stops rounding in t from adding an extra frame. A partial step runs whole: 1
    // s at 0.3 takes four frames.
    for (float t = 0; t < seconds - 1e-6f; t += dt) Step(dt);
}
