/*
 * Checks how names are resolved to files under a content folder and how registered objects are
 * built and cached. The fixture fills a temporary folder and points Resources at it. That setting
 * is shared by the whole process, so the destructor puts the previous folder back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/Resources.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
class ResourceFiles : public ::testing::Test {
protected:
    ResourceFiles() {
        // Must be read before SetContentDir below replaces it.
        saved = Resources::ContentDir();
        fs::create_directories(dir.File("loc"));
        fs::create_directories(dir.File("shaders"));
        std::ofstream(dir.File("missions.json")) << "[1]";
        std::ofstream(dir.File("loc/ko.txt")) << "ko";
        std::ofstream(dir.File("shaders/world.frag")) << "void main() {}";
        std::ofstream(dir.File("Licenses.txt")) << "MIT";
        // Lies one level above the content folder, so the names that climb out of it have a real
        // file to hit. A null result then means refused and not just absent.
        std::ofstream(dir.Path() + "/../qb-outside.txt") << "outside";
        Resources::SetContentDir(dir.Path());
    }
    ~ResourceFiles() override {
        Resources::SetContentDir(saved);
        fs::remove(dir.Path() + "/../qb-outside.txt");
    }
    TempDir dir;
    std::string saved;
};

struct Record {
    int value = 0;
};
struct Other {};
}   // namespace

TEST_F(ResourceFiles, TextByNameWithTheUsualExtensions) {
    EXPECT_EQ(Resources::LoadText("Missions"), "[1]");   // lower-cased, then ".json"
    EXPECT_EQ(Resources::LoadText("Loc/ko"), "ko");      // "loc/ko.txt"
    EXPECT_EQ(Resources::LoadText("Licenses"), "MIT");   // the name as given first
    EXPECT_EQ(Resources::PathOf("Missions"), dir.File("missions.json"));
    EXPECT_EQ(Resources::LoadText("Nothing"), std::nullopt);
    EXPECT_EQ(Resources::ReadContentFile("shaders/world.frag"), "void main() {}");
}

TEST_F(ResourceFiles, NamesStayInsideTheContentFolder) {
    for (const char* name : {"../qb-outside", "../qb-outside.txt", "loc/../../qb-outside", "/etc/passwd", ""}) {
        EXPECT_EQ(Resources::LoadText(name), std::nullopt) << name;
        EXPECT_EQ(Resources::ReadContentFile(name), std::nullopt) << name;
    }
}

TEST_F(ResourceFiles, ObjectsAreBuiltOnceOnFirstLoad) {
    int built = 0;
    Resources::Register<Record>("TestRecord", [&] {
        ++built;
        auto r = std::make_unique<Record>();
        r->value = 42;
        return r;
    });
    EXPECT_EQ(built, 0);
    Record* a = Resources::Load<Record>("TestRecord");
    Record* b = Resources::Load<Record>("TestRecord");
    ASSERT_NE(a, nullptr);
    // The same pointer comes back, so callers share one object and see each other's changes.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->value, 42);
    EXPECT_EQ(built, 1);
    {
        LogCapture log;
        // The stored type is checked: a request for another type gives null and a warning, as an
        // unknown name does.
        EXPECT_EQ(Resources::Load<Other>("TestRecord"), nullptr);
        EXPECT_EQ(Resources::Load<Record>("NoSuchRecord"), nullptr);
        EXPECT_EQ(log.Warnings(), 2);
    }
    // Drops the built object but keeps its builder registered, so the next Load runs the builder a
    // second time.
    Resources::Unload("TestRecord");
    ASSERT_NE(Resources::Load<Record>("TestRecord"), nullptr);
    EXPECT_EQ(built, 2);
    Resources::Unload("TestRecord");
}
