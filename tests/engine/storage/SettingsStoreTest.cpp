/*
 * Checks the key-value settings through their JSON file: round trips, damaged content, interrupted
 * and failed saves, and the choice of folder. Setters change values in memory, Save writes them
 * through a temporary file and a rename, and Reload drops them so that the next access reads the
 * file again. The store is shared by the whole process, so the fixture redirects its folder and
 * reloads both before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/storage/Files.h"
#include "engine/storage/SettingsStore.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
/// Points the store at a fresh folder and starts it from nothing.
class Settings : public ::testing::Test {
protected:
    Settings() {
        const char* old = std::getenv("QB_CONFIG_DIR");
        saved = old ? old : "";
        setenv("QB_CONFIG_DIR", dir.Path().c_str(), 1);
        // Must follow setenv: it discards what an earlier test left in memory, and the next access
        // then reads from the new folder.
        SettingsStore::Reload();
    }
    ~Settings() override {
        setenv("QB_CONFIG_DIR", saved.c_str(), 1);
        // Drops this test's values, so later users of the store do not see them.
        SettingsStore::Reload();
    }
    // Writes the bytes past the store, with binary mode keeping them unchanged. The unnamed stream
    // closes at the end of its statement, so the text is on disk before Reload.
    void WriteFile(const std::string& text) {
        std::ofstream(dir.File("settings.json"), std::ios::binary) << text;
        SettingsStore::Reload();
    }
    // The marker keeps a missing file distinct from an empty one in comparisons.
    std::string FileText() { return Files::Read(dir.File("settings.json")).value_or("<missing>"); }

    TempDir dir;
    std::string saved;
};
}   // namespace

TEST_F(Settings, RoundTripThroughTheFile) {
    EXPECT_EQ(SettingsStore::FilePath(), dir.File("settings.json"));
    SettingsStore::SetInt("qb.sound", 0);
    SettingsStore::SetInt("qb.difficulty", -7);
    SettingsStore::SetInt("qb.mission", INT32_MAX);
    SettingsStore::SetString("qb.lang", "ko");
    SettingsStore::SetString("qb.note", "\"quoted\" ✓ \n tab\t");
    ASSERT_TRUE(SettingsStore::Save());
    // Without this the checks below would be answered from memory and prove nothing about the
    // file.
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("qb.sound", 1), 0);
    EXPECT_EQ(SettingsStore::GetInt("qb.difficulty"), -7);
    EXPECT_EQ(SettingsStore::GetInt("qb.mission"), INT32_MAX);
    EXPECT_EQ(SettingsStore::GetString("qb.lang"), "ko");
    EXPECT_EQ(SettingsStore::GetString("qb.note"), "\"quoted\" ✓ \n tab\t");
    EXPECT_FALSE(fs::exists(dir.File("settings.json.tmp")));
}

TEST_F(Settings, StringThatIsNotUtf8IsSavedWithItsBadBytesReplaced) {
    SettingsStore::SetInt("qb.sound", 0);
    // The bytes 0xff and 0xfe never occur in valid UTF-8, so JSON cannot hold this text as it
    // stands.
    SettingsStore::SetString("qb.name", "ok \xff\xfe end");
    LogCapture log;
    ASSERT_TRUE(SettingsStore::Save());
    EXPECT_EQ(log.Warnings(), 1);
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("qb.sound", 1), 0);
    // Each bad byte becomes one replacement character, so two bytes give two.
    EXPECT_EQ(SettingsStore::GetString("qb.name"), "ok \uFFFD\uFFFD end");
    // The repaired text loads as valid JSON, so the file is not set aside.
    EXPECT_FALSE(fs::exists(dir.File("settings.json.bad")));
}

TEST_F(Settings, MissingFileGivesDefaultsSilently) {
    LogCapture log;
    EXPECT_EQ(SettingsStore::GetInt("qb.sound", 1), 1);
    EXPECT_EQ(SettingsStore::GetString("qb.lang", "en"), "en");
    EXPECT_FALSE(SettingsStore::HasKey("qb.sound"));
    EXPECT_EQ(log.Warnings(), 0);
    EXPECT_TRUE(SettingsStore::Save());   // nothing changed: nothing written
    EXPECT_FALSE(fs::exists(dir.File("settings.json")));
}

TEST_F(Settings, TypesDoNotCross) {
    SettingsStore::SetInt("n", 5);
    SettingsStore::SetString("s", "5");
    // A number is not converted to text, nor text to a number; a mismatch reads like a missing
    // key.
    EXPECT_EQ(SettingsStore::GetString("n", "fallback"), "fallback");
    EXPECT_EQ(SettingsStore::GetInt("s", -1), -1);
    SettingsStore::SetString("n", "now a string");   // a key takes the type last written
    EXPECT_EQ(SettingsStore::GetInt("n", -1), -1);
    SettingsStore::DeleteKey("s");
    EXPECT_FALSE(SettingsStore::HasKey("s"));
    SettingsStore::DeleteAll();
    EXPECT_FALSE(SettingsStore::HasKey("n"));
}

TEST_F(Settings, CorruptFileIsSetAsideAndDefaultsUsed) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"truncated", "{\"qb.sound\": 0, \"qb.lang\": \"k"},
        {"not json", "sound=0\n"},
        {"empty", ""},
        {"an array", "[1, 2, 3]"},
        {"binary", std::string("\x00\xff\x10{", 4)},
    };
    for (const auto& c : cases) {
        WriteFile(c.text);
        // Clears the previous case's copy. This can come after WriteFile because Reload does not
        // read the file; the GetInt below does, and that is when the bad file is moved.
        fs::remove(dir.File("settings.json.bad"));
        // Starts before the first access, so it catches the warning given while loading.
        LogCapture log;
        EXPECT_EQ(SettingsStore::GetInt("qb.sound", 1), 1) << c.name;
        EXPECT_EQ(log.Warnings(), 1) << c.name;
        ASSERT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_TRUE(log.Lines()[0].starts_with("[Settings] warning: ")) << log.Lines()[0];
        EXPECT_EQ(Files::Read(dir.File("settings.json.bad")), c.text) << c.name << ": the bad file is kept";
        // The next save replaces it with a good one.
        SettingsStore::SetInt("qb.sound", 0);
        ASSERT_TRUE(SettingsStore::Save());
        SettingsStore::Reload();
        EXPECT_EQ(SettingsStore::GetInt("qb.sound", 1), 0) << c.name;
        // Still one: loading the newly saved file added no warning.
        EXPECT_EQ(log.Warnings(), 1) << c.name;
    }
}

TEST_F(Settings, OddValuesAreDroppedOneByOne) {
    // The integers sit at the edges: 4294967296 is 2^32, too big for 32 bits; 18446744073709551615
    // is 2^64 - 1, which fits only an unsigned 64-bit value; -2147483648 is the lowest 32-bit
    // value and is kept.
    WriteFile(R"({"qb.sound": 0, "qb.float": 1.5, "qb.big": 4294967296, "qb.huge": 18446744073709551615,
                  "qb.neg": -2147483648, "qb.list": [1], "qb.null": null, "qb.lang": "th"})");
    LogCapture log;
    EXPECT_EQ(SettingsStore::GetInt("qb.sound", 1), 0);
    EXPECT_EQ(SettingsStore::GetInt("qb.neg"), INT32_MIN);
    EXPECT_EQ(SettingsStore::GetString("qb.lang"), "th");
    for (const char* key : {"qb.float", "qb.big", "qb.huge", "qb.list", "qb.null"}) {
        EXPECT_FALSE(SettingsStore::HasKey(key)) << key;
        EXPECT_TRUE(log.Contains(key)) << key << " is named in a warning";
    }
    // One warning for each dropped key; the three good values add none.
    EXPECT_EQ(log.Warnings(), 5);
    EXPECT_FALSE(fs::exists(dir.File("settings.json.bad")));   // the file as a whole was fine
}

TEST_F(Settings, InterruptedWriteLeavesTheOldFileWhole) {
    SettingsStore::SetInt("qb.difficulty", 2);
    SettingsStore::SetString("qb.lang", "de");
    ASSERT_TRUE(SettingsStore::Save());
    const std::string good = FileText();

    // A save that died after writing part of its temporary file, before the rename.
    ASSERT_TRUE(Files::WriteSynced(dir.File("settings.json.tmp"), "{\"qb.difficulty\": 0, \"qb.la"));
    SettingsStore::Reload();
    // Loading neither takes up the half-written temporary file nor touches the real one.
    EXPECT_EQ(FileText(), good);
    EXPECT_EQ(SettingsStore::GetInt("qb.difficulty"), 2);
    EXPECT_EQ(SettingsStore::GetString("qb.lang"), "de");

    // The next save writes over the leftover and goes through.
    SettingsStore::SetInt("qb.difficulty", 0);
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("qb.difficulty", 9), 0);
    EXPECT_FALSE(fs::exists(dir.File("settings.json.tmp")));
}

TEST_F(Settings, FailedSaveKeepsTheOldFileAndRetries) {
    SettingsStore::SetInt("qb.haptics", 1);
    ASSERT_TRUE(SettingsStore::Save());
    const std::string good = FileText();
    // A directory under the temporary name makes opening it as a file fail, whatever the user's
    // rights.
    fs::create_directory(dir.File("settings.json.tmp"));   // the temporary file cannot be written
    // The value has to change, because Save writes nothing when there is nothing new.
    SettingsStore::SetInt("qb.haptics", 0);
    {
        LogCapture log;
        EXPECT_FALSE(SettingsStore::Save());
        EXPECT_GE(log.Warnings(), 1);
    }
    EXPECT_EQ(FileText(), good);
    // Removes the empty directory, so the path can be written again.
    fs::remove(dir.File("settings.json.tmp"));
    // Save also returns true when it has nothing to write, so the proof that the change stayed
    // pending is the 0 read back after Reload.
    EXPECT_TRUE(SettingsStore::Save());   // still owed
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("qb.haptics", 1), 0);
}

TEST_F(Settings, FolderFollowsTheEnvironment) {
    struct Case {
        const char* qb;
        const char* xdg;
        const char* home;
        std::string folder;
    };
    // The rows go down the order of preference: QB_CONFIG_DIR is used exactly as given, while
    // XDG_CONFIG_HOME and then HOME with .config get the program's folder name appended.
    const Case cases[] = {
        {"/tmp/a", "/tmp/x", "/home/p", "/tmp/a"},
        {"", "/tmp/x", "/home/p", "/tmp/x/somegame"},
        {nullptr, nullptr, "/home/p", "/home/p/.config/somegame"},
    };
    // The folder's name is the program's, given at start-up; the engine knows none of its own.
    SettingsStore::SetFolderName("somegame");
    // The old values are copied before the loop, since changing the environment may invalidate
    // pointers from getenv.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdgOld = std::getenv("XDG_CONFIG_HOME");
    std::string xdg = xdgOld ? xdgOld : "";
    for (const auto& c : cases) {
        // A null entry removes the variable, since setenv cannot take a null value.
        auto put = [](const char* var, const char* v) { v ? setenv(var, v, 1) : unsetenv(var); };
        put("QB_CONFIG_DIR", c.qb);
        put("XDG_CONFIG_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(SettingsStore::Folder(), c.folder);
    }
    setenv("HOME", home.c_str(), 1);
    xdgOld ? setenv("XDG_CONFIG_HOME", xdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    setenv("QB_CONFIG_DIR", dir.Path().c_str(), 1);
}
