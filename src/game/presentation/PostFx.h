#pragma once
// The post effects of a scene: hurt, whiteout, low health and bullet time colour the picture.
// The mission bootstrap and the lobby each create one. The levels run here every frame; the
// post stack that shows them reads them from the profile copy once the renderer offers one.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

struct PostProfile;

class PostFx final : public Component {
public:
    void Update() override;

    /// `source` is the authored profile (may be none).
    void Init(PostProfile* source);
    void Hurt(float amount, glm::vec3 dir);   ///< the operator took damage: damage / 45
    void Whiteout(float amount);              ///< a flash grenade

    // levels, 0..1, all fading with unscaled time
    float hurt = 0;
    float white = 0;
    float slow = 0;        ///< follows the flow's bullet time
    float lowHealth = 0;   ///< pulses below 40 health

private:
    PostProfile* source = nullptr;
};
