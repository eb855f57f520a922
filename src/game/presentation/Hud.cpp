#include "game/presentation/Hud.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Time.h"
#include "game/presentation/Ui.h"
#include "game/progression/Loc.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// The first `count` characters of UTF-8 text (whole code points, never half of one).
std::string FirstCharacters(const std::string& text, long count) {
    size_t i = 0;
    for (long n = 0; i < text.size() && n < count; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}
}   // namespace

void Hud::Build() { built = true; }

void Hud::ShowTitle() { titleVisible = true; }
void Hud::HideTitle() { titleVisible = false; }
void Hud::ShowGameplay() { gameplayVisible = true; }
void Hud::ShowPause(bool show) { pauseVisible = show; }
void Hud::ShowRevive() {
    reviveVisible = true;
    gameplayVisible = false;
}
void Hud::HideRevive() { reviveVisible = false; }
void Hud::ShowDebrief() {
    debriefVisible = true;
    gameplayVisible = false;
    pauseVisible = false;
}

void Hud::Banner(const std::string& head, const std::string& sub, float seconds) {
    bannerTitle = head;
    bannerSub = sub;
    bannerT = 0;
    bannerHold = seconds;
}

void Hud::Callout(const std::string& text, glm::vec4 color) {
    calloutText = text;
    calloutColor = color;
    calloutT = 1.6f;
}

void Hud::RoomCallout(const std::string& room, bool clear) {
    calloutText = room + (clear ? Loc::T("  CLEAR", "  클리어") : Loc::T("  COMPROMISED", "  적 재진입"));
    calloutColor = clear ? Ui::Clear : Ui::Danger;
    calloutT = 2.2f;
}

void Hud::MissionCard(const std::string& place, const std::string& lines) {
    cardTitle = place;
    cardFull = lines;
    cardLines.clear();
    cardT = 0;
}

void Hud::DamageFrom(glm::vec3 worldDir) {
    hitDir = worldDir;
    hitT = 1;
}

void Hud::Update() {
    float dt = Time::unscaledDeltaTime;
    if (bannerHold > 0 || bannerT > 0) {
        bannerT += dt;
        bannerAlpha = Clamp01(bannerT / 0.18f) * (1 - Clamp01((bannerT - bannerHold) * 2));
        bannerSpacing = 40 - 26 * Clamp01(2 * bannerT);
        if (bannerT > bannerHold + 0.5f) bannerT = bannerHold = bannerAlpha = 0;
    }
    if (cardT >= 0) TickCard(dt);
    calloutT = std::max(0.0f, calloutT - dt);
    calloutAlpha = Clamp01(3 * calloutT);
    hitT = std::max(0.0f, hitT - dt);
}

void Hud::TickCard(float dt) {
    cardT += dt;
    auto typed = static_cast<long>(std::floor((cardT - 0.35f) * 42));
    cardLines = FirstCharacters(cardFull, std::max(0L, typed));
    cardAlpha = Clamp01(4 * cardT) * (1 - Clamp01((cardT - 4.2f) / 0.6f));
    cardSpacing = 30 - 26 * Clamp01(cardT / 0.6f);
    if (cardT > 4.8f) {
        cardT = -1;
        cardAlpha = 0;
    }
}
