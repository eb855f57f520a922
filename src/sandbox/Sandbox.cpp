// The sandbox: the runtime's sample scenes, one per area, with the app's flags.
#include <map>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "sandbox/Sample.h"

namespace {
// Holds the samples by name; being a function-local static, the map is built on its first use, so
// a QB_SAMPLE registrar in another file can fill it before main starts. Main lists its names for
// the help text and adds a loader that looks scenes up in it.
std::map<std::string, std::function<void(Scene&)>>& Registry() {
    static std::map<std::string, std::function<void(Scene&)>> samples;
    return samples;
}
}   // namespace

// Registering a name twice keeps the later builder.
void Samples::Register(const std::string& name, std::function<void(Scene&)> build) {
    Registry()[name] = std::move(build);
}

int main(int argc, char** argv) {
    AppConfig config;
    config.program = "sandbox";
    config.title = "Quellbrook sandbox";
    config.configFolder = config.dataFolder = "quellbrook";
    config.contentSearch = {"content", "../share/quellbrook/content"};
    config.defaultScene = "empty";
    std::string list = "sample scenes:";
    for (auto& [name, build] : Registry()) list += " " + name;
    config.helpExtra = list + "\n";
    config.onStart = [] {
        // False means the name is no sample; true follows queueing its builder as a step.
        SceneManager::AddLoader([](const std::string& name, SceneBuild& build) {
            auto it = Registry().find(name);
            if (it == Registry().end()) return false;
            build.Step(it->second);
            return true;
        });
    };
    return App::Run(argc, argv, config);
}

QB_SAMPLE(empty) {}
