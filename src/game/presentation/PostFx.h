#pragma once
// The post effects of a scene: being hurt, a flash grenade's whiteout, low health and bullet
// time colour the picture through the post stack. The mission bootstrap and the lobby each
// create one; it drives a private copy of the authored profile, put in force by its own
// global volume, so run-time changes never touch the asset.
#include <glm/vec3.hpp>
#include <memory>

#include "engine/render/PostProfile.h"
#include "engine/scene/Component.h"

class PostFx final : public Component {
public:
    void Update() override;
    void OnDestroy() override;   ///< the volume stops pointing at the profile copy

    /// `source` is the authored profile; none gives an empty one (no effect to drive).
    void Init(const PostProfile* source);
    void Hurt(float amount, glm::vec3 dir);   ///< the operator took damage: damage / 45
    void Whiteout(float amount);              ///< a flash grenade

    const PostProfile* Profile() const { return profile.get(); }

    // levels, 0..1, all moving with unscaled time
    float hurt = 0;
    float white = 0;
    float slow = 0;        ///< follows the flow's bullet time
    float lowHealth = 0;   ///< pulses below 40 health
    // the profile's own values
    float baseVignette = 0, baseExposure = 0, baseSaturation = 0;

private:
    std::unique_ptr<PostProfile> profile;
    Weak<PostVolume> volume;
};
