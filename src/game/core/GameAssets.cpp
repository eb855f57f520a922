#include "game/core/GameAssets.h"

#include <memory>

#include "engine/render/Shader.h"
#include "engine/scene/Resources.h"
#include "game/assets/CharacterAssets.h"
#include "game/assets/LaserArt.h"
#include "game/assets/PostLook.h"
#include "game/assets/SoundBank.h"
#include "game/assets/SpriteArt.h"
#include "game/progression/Loc.h"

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
        // Fonts come from the system through the text engine (a missing face is logged there
        // and left null; the labels then fall back).
        LocFonts fonts = LocFonts::Installed();
        record->fontDisplay = fonts.display;
        record->fontBody = fonts.body;
        record->fontMono = fonts.mono;
        record->fontKorean = fonts.korean;
        record->fontJapanese = fonts.japanese;
        record->fontChineseSC = fonts.chineseSimplified;
        record->fontChineseTC = fonts.chineseTraditional;
        record->fontThai = fonts.thai;
        CharacterAssets::Build(*record);   // figures and guns
        SoundBanks::Fill(*record);
        SpriteArt::Fill(*record);   // the sprites, drawn into the runtime atlas
        record->postProfile = PostLook::Profile();
        LaserArt::Fill(*record);   // the beam and its dot
        record->visionFan = Shader::Find("visionFan");
        record->visionBlend = Shader::Find("visionBlend");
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
