#pragma once
// The in-mission user interface: created by the mission flow on a node "Hud" and registered
// as Game::Hud. It owns the gameplay layer (status, callouts, banners, the mission card) and
// the mission screens (title, pause, revive offer, debrief). Events change texts and timers
// at once; the per-frame update runs the timers and the fades (unscaled time), which the
// canvas shows.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "engine/scene/Component.h"

class Hud final : public Component {
public:
    void Update() override;

    void Build();
    // screens
    void ShowTitle();
    void HideTitle();
    void ShowGameplay();   ///< the gameplay layer, sticks enabled
    void ShowPause(bool show);
    void ShowRevive();
    void HideRevive();
    void ShowDebrief();
    // events
    void Banner(const std::string& head, const std::string& sub, float seconds);
    void Callout(const std::string& text, glm::vec4 color);
    void RoomCallout(const std::string& room, bool clear);
    void HostileDown() {}   ///< no visible effect
    void MissionCard(const std::string& place, const std::string& lines);
    void DamageFrom(glm::vec3 worldDir);

    bool Built() const { return built; }
    bool TitleVisible() const { return titleVisible; }
    bool GameplayVisible() const { return gameplayVisible; }
    bool PauseVisible() const { return pauseVisible; }
    bool ReviveVisible() const { return reviveVisible; }
    bool DebriefVisible() const { return debriefVisible; }

    // banner
    std::string bannerTitle, bannerSub;
    float bannerT = 0, bannerHold = 0;   ///< s since shown; s held
    float bannerAlpha = 0;
    float bannerSpacing = 40;   ///< title letter spacing
    // callout
    std::string calloutText;
    glm::vec4 calloutColor{1};
    float calloutT = 0;   ///< s left
    float calloutAlpha = 0;
    // mission card
    std::string cardTitle, cardFull, cardLines;   ///< cardLines: the typed part of cardFull
    float cardT = -1;                             ///< s since shown; −1 none
    float cardAlpha = 0;
    float cardSpacing = 30;
    // hit arc
    glm::vec3 hitDir{0};
    float hitT = 0;

private:
    void TickCard(float dt);

    bool built = false;
    bool titleVisible = false;
    bool gameplayVisible = false;
    bool pauseVisible = false;
    bool reviveVisible = false;
    bool debriefVisible = false;
};
