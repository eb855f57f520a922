#pragma once
// A fresh data folder and calendar for each test of the profile and the rules that pay into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ScopedEnv.h"
#include "engine/storage/Files.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"
#include "support/TestSupport.h"

class ProgressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataEnv.emplace("QB_DATA_DIR", data.Path());
        Profile::Forget();
        Profile::todaySource = [this] { return today; };
        Profile::saveProbe = nullptr;
        Loc::Use("en");
    }
    void TearDown() override {
        Profile::saveProbe = nullptr;
        Profile::todaySource = nullptr;
        Profile::Changed.Clear();
        Profile::Forget();
        dataEnv.reset();
    }
    /// No files and no profile loaded: the next access starts a new one.
    void Fresh() {
        for (const char* f : {"profile.json", "profile.bak", "profile.json.tmp"}) Files::Remove(data.File(f));
        Profile::Forget();
    }
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(Files::WriteSynced(data.File(name), text));
    }
    std::string Text(const std::string& name) { return Files::Read(data.File(name)).value_or("<missing>"); }
    bool Exists(const std::string& name) { return Files::Exists(data.File(name)); }

    TempDir data;
    std::optional<ScopedEnv> dataEnv;
    LocalDate today{2024, 3, 5};
};
