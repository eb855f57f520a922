#pragma once
// Holds the frame rate by lowering and raising the render resolution. It steps one quality
// level down after any 2 s window that averages under 50 fps, and one back up only after 24 s
// of windows over 58.5 fps, never above the level it started at. Both scene bootstraps
// create it; when its scene ends the render scale goes back to 1.
#include <array>

#include "engine/scene/Component.h"

class QualityGovernor final : public Component {
public:
    static constexpr std::array<float, 4> Scales{1.0f, 0.86f, 0.74f, 0.64f};   ///< render scale per level

    void Update() override;
    void OnDestroy() override;

    /// The starting level from the screen (phones only: 2 above 2600 px, 1 above 2000 px).
    void Init();

    int Level() const { return level; }
    int BaseLevel() const { return baseLevel; }
    float Scale() const { return Scales[level]; }
    /// The operator's weapon light casts soft shadows at levels 0–1, hard ones at 2–3.
    bool SoftShadows() const { return level <= 1; }

    /// "--load-ms MS": an artificial load that holds every frame to at least MS milliseconds of
    /// wall time (22.2 makes 45 fps), for watching the governor on a real device. A bad value
    /// is one warning and no load. Installs nothing without the switch.
    static void InstallLoad();

    float average = 1.0f / 60;   ///< smoothed frame time, s
    float timer = 0;             ///< s since the last decision
    float calm = 0;              ///< s of sustained good frames

private:
    void Apply();
    void Step(int by);   ///< one level up (+1) or down (−1), logged and traced

    int level = 0;
    int baseLevel = 0;
};
