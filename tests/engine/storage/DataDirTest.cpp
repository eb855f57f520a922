/*
 * Exercises whole-file storage in a single data folder through real files. The fixture points
 * QB_DATA_DIR into a temporary directory, and the tests then write, copy, rename and delete
 * through DataDir, reading back through it or past it. The environment belongs to the whole
 * process, so these tests count on running one after another within it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/storage/DataDir.h"
#include "engine/storage/Files.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
class Data : public ::testing::Test {
protected:
    Data() {
        const char* old = std::getenv("QB_DATA_DIR");
        saved = old ? old : "";
        // The data subfolder does not exist yet, so the first Write has to create it.
        setenv("QB_DATA_DIR", (dir.Path() + "/data").c_str(), 1);
    }
    // This body runs before the members are destroyed, so saved is still alive and the variable
    // has stopped naming the temporary folder before dir goes away.
    ~Data() override { setenv("QB_DATA_DIR", saved.c_str(), 1); }
    TempDir dir;
    std::string saved;
};
}   // namespace

TEST_F(Data, WholeFileOperations) {
    EXPECT_FALSE(DataDir::Exists("profile.json"));
    EXPECT_EQ(DataDir::Read("profile.json"), std::nullopt);
    ASSERT_TRUE(DataDir::Write("profile.json", "{\"credits\": 10}"));   // creates the folder
    EXPECT_TRUE(DataDir::Exists("profile.json"));
    EXPECT_EQ(DataDir::Read("profile.json"), "{\"credits\": 10}");
    EXPECT_FALSE(fs::exists(dir.Path() + "/data/profile.json.tmp"));

    ASSERT_TRUE(DataDir::Copy("profile.json", "profile.bak"));
    EXPECT_EQ(DataDir::Read("profile.bak"), "{\"credits\": 10}");
    // The explicit length keeps the leading zero byte, where a plain C string would end at once: 1
    // + 6 letters + 1 = 8 bytes.
    ASSERT_TRUE(DataDir::Write("profile.json", std::string("\0binary\xff", 8)));
    EXPECT_EQ(DataDir::Read("profile.json"), std::string("\0binary\xff", 8));
    // Overwriting the source left the copy alone, so Copy made a separate file.
    EXPECT_EQ(DataDir::Read("profile.bak"), "{\"credits\": 10}");

    ASSERT_TRUE(DataDir::WriteSynced("profile.json.tmp", "next"));
    // The target still holds the binary content here, so Rename must replace an existing file.
    ASSERT_TRUE(DataDir::Rename("profile.json.tmp", "profile.json"));
    EXPECT_EQ(DataDir::Read("profile.json"), "next");
    EXPECT_FALSE(DataDir::Exists("profile.json.tmp"));

    EXPECT_TRUE(DataDir::Delete("profile.bak"));
    EXPECT_FALSE(DataDir::Exists("profile.bak"));
    EXPECT_TRUE(DataDir::Delete("profile.bak"));   // already gone is fine
    LogCapture log;
    EXPECT_FALSE(DataDir::Copy("missing.json", "copy.json"));
    EXPECT_FALSE(DataDir::Exists("copy.json"));
    EXPECT_EQ(log.Warnings(), 1);
}

TEST_F(Data, RefusesNamesThatLeaveTheFolder) {
    fs::create_directories(dir.Path() + "/data");
    // Sits one level above the data folder, so "../outside.json" names a real file and a failed
    // Read cannot be put down to a missing one.
    std::ofstream(dir.Path() + "/outside.json") << "secret";
    for (const char* name :
         {"../outside.json", "..", ".", "", "a/b.json", "/etc/passwd", "sub\\x.json", "../../../../tmp/x"}) {
        // A fresh capture for each name keeps one name's warnings out of the next name's count.
        LogCapture log;
        EXPECT_EQ(DataDir::PathOf(name), "") << name;
        EXPECT_EQ(DataDir::Read(name), std::nullopt) << name;
        EXPECT_FALSE(DataDir::Write(name, "x")) << name;
        EXPECT_FALSE(DataDir::Copy("profile.json", name)) << name;
        EXPECT_FALSE(DataDir::Delete(name)) << name;
        EXPECT_FALSE(DataDir::Exists(name)) << name;
        EXPECT_GE(log.Warnings(), 1) << name;
        EXPECT_TRUE(log.Lines().empty() || log.Lines()[0].starts_with("[Storage] warning: refused")) << name;
    }
    // The length of 3 carries the zero byte into the check; a C path would stop there and mean
    // "a".
    EXPECT_FALSE(DataDir::Delete(std::string_view("a\0b", 3)));
    EXPECT_EQ(Files::Read(dir.Path() + "/outside.json"), "secret");
    // Names that only look odd are fine.
    EXPECT_TRUE(DataDir::Write("..profile", "ok"));
    EXPECT_TRUE(DataDir::Exists("..profile"));
}

TEST_F(Data, FolderFollowsTheEnvironment) {
    EXPECT_EQ(DataDir::Path(), dir.Path() + "/data");
    setenv("QB_DATA_DIR", "", 1);
    const char* xdgOld = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards xdgOld only tells
    // whether the variable was set.
    std::string xdg = xdgOld ? xdgOld : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    // The fallback name shows only while no name has been given, so this check must precede
    // SetFolderName.
    EXPECT_EQ(DataDir::Path(), "/tmp/xdg/app") << "a program that names no folder";
    DataDir::SetFolderName("somegame");
    EXPECT_EQ(DataDir::Path(), "/tmp/xdg/somegame");
    xdgOld ? setenv("XDG_DATA_HOME", xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}
