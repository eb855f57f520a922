// Forward lighting on the GPU: spot and point lights, shadow maps (cast, received, strength)
// and cookies, as pixels of a lit floor seen from above.
#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace {
// A floor seen from straight above with black ambient light, so a pixel's brightness comes from
// the lights in the scene. The tests change one setting, draw a frame and read the same floor
// points again.
class LitFloor : public RenderFixture {
protected:
    void SetUp() override {
        UseGl();
        // A skip raised in a helper leaves just that helper, so SetUp has to stop by itself before
        // it uses a device that is not there.
        if (IsSkipped()) return;
        saved = RenderSettings::ambientLight;
        RenderSettings::ambientLight = {0, 0, 0, 1};
        cam = AddCamera({0, 10, 0}, {0, 0, 0}, true);
        cam->orthographicSize = 3;
        lit = Keep(std::make_unique<Material>(Shader::Find("lit")));
        lit->SetFloat("_Smoothness", 0);
        floor = AddMesh("Floor", Plane(6), lit);
        // A post standing off the floor, between the light and the floor at +x.
        post = AddMesh("Post", Cube(), lit, {0, 1.5f, 0});
        post->GetNode().SetLocalScale({0.6f, 1, 0.6f});
        Node* n = scene.CreateNode("Spot");
        n->SetLocalPosition({-2, 3, 0});
        n->LookAt({1.5f, 0, 0});
        spot = n->AddComponent<Light>();
        spot->type = LightType::Spot;
        spot->range = 15;
        spot->intensity = 12;
        spot->spotAngle = 100;
        spot->innerSpotAngle = 90;
        spot->shadows = LightShadows::Hard;
    }
    void TearDown() override { RenderSettings::ambientLight = saved; }
    // Reads the last frame drawn, so a change to the scene shows here only after another Frame().
    int Red(glm::vec3 world) {
        glm::vec3 s = cam->WorldToScreenPoint(world);
        return ReadScreen(64, 64).At(int(s.x), int(s.y)).r;
    }

    glm::vec4 saved;
    Camera* cam = nullptr;
    Material* lit = nullptr;
    MeshRenderer *floor = nullptr, *post = nullptr;
    Light* spot = nullptr;
    // Both points lie at the same x. The open one is 1.8 to the side, about 21 degrees off the
    // light's axis: inside the full cone, but past the post.
    const glm::vec3 shaded{1.5f, 0, 0}, open{1.5f, 0, 1.8f};
};
}  // namespace

TEST_F(LitFloor, SpotShadowFallsBehindTheCasterOnly) {
    Frame();
    // The light itself stays the same until the strength changes, so inLight serves as the
    // yardstick for the next two frames.
    int inShadow = Red(shaded), inLight = Red(open);
    EXPECT_GT(inLight, 60);
    EXPECT_LT(inShadow, inLight / 4) << "behind the post, seen from the light";
    EXPECT_EQ(render->Device().Stats().shadowMaps, 1);

    post->castShadows = false;
    Frame();
    EXPECT_GT(Red(shaded), inLight / 2) << "a renderer that casts no shadow leaves the floor lit";
    // Casting is switched back on before receiving is switched off, so the next frame tests one
    // cause alone.
    post->castShadows = true;
    floor->receiveShadows = false;
    Frame();
    EXPECT_GT(Red(shaded), inLight / 2) << "a floor that receives no shadow stays lit";
    floor->receiveShadows = true;
    spot->shadowStrength = 0.5f;
    Frame();
    int half = Red(shaded);
    // Half strength must land between full shadow and full light; the margin of 10 keeps rounding
    // from passing as a change.
    EXPECT_GT(half, inShadow + 10);
    EXPECT_LT(half, Red(open));
}

TEST_F(LitFloor, CookieMasksTheConeAndPointLightsFallOffToTheirRange) {
    // Without shadows the post cannot darken a sample point, so any drop below comes from the
    // cookie.
    spot->shadows = LightShadows::None;
    Frame();
    int before = Red(open);
    // A cookie dark on one side of its picture, clear on the other.
    auto cookie = std::make_unique<Texture>(2, 1, TextureFormat::RGBA8, false, "Cookie");
    cookie->SetPixel(0, 0, {255, 255, 255, 255});
    cookie->SetPixel(1, 0, {0, 0, 0, 255});
    cookie->Apply();
    cookie->filter = FilterMode::Point;
    spot->cookie = cookie.get();
    Frame();
    // The second point is the first mirrored across the light's axis, so the two fall on different
    // halves of the cookie.
    int a = Red(open), b = Red(open * glm::vec3(1, 1, -1));
    // Exactly one side must go dark. Comparing with != leaves open which one, so the test does not
    // depend on the cookie's orientation.
    EXPECT_TRUE((a < before / 4) != (b < before / 4)) << "one side of the cone is masked: " << a << " " << b;
    // The texture belongs to this test, so the light lets go of it before it is destroyed.
    spot->cookie = nullptr;

    // The spot light would add red of its own and spoil the check for a purely blue floor.
    spot->GetNode().SetActive(false);
    Node* n = scene.CreateNode("Point");
    n->SetLocalPosition({-2, 0.5f, -2});
    auto* point = n->AddComponent<Light>();
    point->intensity = 2;
    point->range = 2;
    point->color = {0, 0, 1, 1};
    Frame();
    glm::vec3 s = cam->WorldToScreenPoint({-2, 0, -2});
    glm::ivec4 under = ReadScreen().At(int(s.x), int(s.y));
    EXPECT_GT(under.b, 100);
    EXPECT_LT(under.r, 2) << "a blue light adds no red";
    // This point is 2.5 along the floor and 0.5 below the light, about 2.55 away and so outside
    // the range of 2; the point under the light is 0.5 away.
    glm::vec3 beyond = cam->WorldToScreenPoint({0.5f, 0, -2});
    EXPECT_EQ(ReadScreen().At(int(beyond.x), int(beyond.y)).b, 0) << "nothing past its range";
    point->cullingMask = 0;
}
