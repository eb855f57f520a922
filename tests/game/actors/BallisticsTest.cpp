#include <glm/geometric.hpp>

#include "ActorFixture.h"

using BallisticsTest = ActorFixture;

TEST(Ballistics, ZeroSpreadKeepsTheDirection) {
    glm::vec3 dir = glm::normalize(glm::vec3(0.3f, -0.2f, 0.9f));
    EXPECT_EQ(Ballistics::Spread(dir, 0), dir);
}

TEST(Ballistics, SpreadTurnsAboutTheVerticalOnlyAndFavoursTheCentre) {
    Rng::Shared().Seed(3);
    const float degrees = 8;
    glm::vec3 dir{0, 0, 1};
    double sum = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        glm::vec3 d = Ballistics::Spread(dir, degrees);
        ASSERT_NEAR(d.y, 0, 1e-6f);
        ASSERT_NEAR(glm::length(d), 1, 1e-5f);
        float a = glm::degrees(std::atan2(d.x, d.z));
        ASSERT_LE(std::fabs(a), degrees + 1e-3f);
        sum += std::fabs(a);
    }
    // |a × u| with a in ±8 and u in 0..1 averages 2°; a plain uniform spread would average 4°.
    EXPECT_NEAR(sum / n, degrees / 4, 0.25);
}

TEST_F(BallisticsTest, AMissDrawsTheFullSixtyMetres) {
    RaycastHit hit;
    glm::vec3 eye{0, 1.25f, 0}, dir{1, 0, 0};
    EXPECT_FALSE(Ballistics::Fire(scene, eye, eye, dir, 30, true, hit));
    auto miss = Events("miss");
    ASSERT_EQ(miss.size(), 1u);
    // the tracer runs from the muzzle to 60 m along the shot
    EXPECT_NE(miss[0].find("\"from\":[0.000,1.250,0.000],\"to\":[60.000,1.250,0.000]"), std::string::npos) << miss[0];
}

TEST_F(BallisticsTest, SurfacesGiveTheirKindAndUntaggedOnesPlaster) {
    Wall({0, 1, 5}, {4, 2, 0.2f}, SurfaceKind::Wood);
    Wall({5, 1, 0}, {0.2f, 2, 4}, SurfaceKind::Wood, /*tagged*/ false);
    RaycastHit hit;
    glm::vec3 eye{0, 1.25f, 0};
    EXPECT_FALSE(Ballistics::Fire(scene, eye, eye, {0, 0, 1}, 30, true, hit));
    EXPECT_NEAR(hit.point.z, 4.9f, 1e-3f);
    EXPECT_FALSE(Ballistics::Fire(scene, eye, eye, {1, 0, 0}, 30, true, hit));
    auto impacts = Events("impact");
    ASSERT_EQ(impacts.size(), 2u);
    EXPECT_NE(impacts[0].find("\"surface\":\"Wood\""), std::string::npos);
    EXPECT_NE(impacts[1].find("\"surface\":\"Plaster\""), std::string::npos);
}

TEST_F(BallisticsTest, ALiveTargetTakesTheHitAndADeadOneIsPlaster) {
    EnemyBrain* e = Hostile({0, 0, 6});
    RaycastHit hit;
    glm::vec3 eye{0, 1.25f, 0}, dir{0, 0, 1};
    EXPECT_TRUE(Ballistics::Fire(scene, eye, eye, dir, 30, true, hit));
    EXPECT_FLOAT_EQ(e->health, 70);
    EXPECT_EQ(Ballistics::TargetOf(hit.collider), e);

    e->state = EnemyBrain::State::Arrested;   // no longer alive: the body is only a surface
    EXPECT_FALSE(Ballistics::Fire(scene, eye, eye, dir, 30, true, hit));
    EXPECT_FLOAT_EQ(e->health, 70);
    auto impacts = Events("impact");
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_NE(impacts[0].find("\"surface\":\"Plaster\""), std::string::npos);
}

TEST_F(BallisticsTest, EachSideShootsThroughItsOwnAndStrikesTheOther) {
    // a hostile between the operator's eye and a hostage further on
    EnemyBrain* e = Hostile({0, 0, 4});
    HostageBrain* h = Hostage({0, 0, 8});
    RaycastHit hit;
    // a hostile's shot from behind the operator passes through the other hostile and the
    // hostage and strikes the operator
    op->GetNode().SetPosition({0, 0, 2});
    glm::vec3 from{0, 1.0f, 10};
    EXPECT_TRUE(Ballistics::Fire(scene, from, from, {0, 0, -1}, 10, false, hit));
    EXPECT_FLOAT_EQ(op->Health, 90);
    EXPECT_FLOAT_EQ(e->health, 100);
    EXPECT_FLOAT_EQ(h->health, 60);
    // the operator's shot from behind himself passes through his own body
    glm::vec3 back{0, 1.0f, 0};
    EXPECT_TRUE(Ballistics::Fire(scene, back, back, {0, 0, 1}, 10, true, hit));
    EXPECT_FLOAT_EQ(e->health, 90);
}
