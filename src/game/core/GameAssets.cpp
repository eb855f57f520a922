#include "game/core/GameAssets.h"

#include <memory>

#include "engine/scene/Resources.h"

namespace {
std::vector<std::function<void(GameAssets&)>>& Builders() {
    static std::vector<std::function<void(GameAssets&)>> builders;
    return builders;
}

void RegisterOnce() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Resources::Register<GameAssets>(GameAssets::ResourceName, [] {
        auto record = std::make_unique<GameAssets>();
        for (auto& build : Builders()) build(*record);
        return record;
    });
}
}   // namespace

void GameAssets::AddBuilder(std::function<void(GameAssets&)> builder) {
    RegisterOnce();
    Builders().push_back(std::move(builder));
}

GameAssets* GameAssets::Load() {
    RegisterOnce();
    return Resources::Load<GameAssets>(ResourceName);
}
