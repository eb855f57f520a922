/*
 * Fills the process-wide command line with made-up words and checks the lookups on it. Has,
 * IndexOf and After compare whole words, while Contains searches the words joined by spaces. Since
 * the state is shared, each test holds a guard that puts the old words back.
 */
#include <gtest/gtest.h>

#include "engine/core/CommandLine.h"

namespace {
// Copies the words on construction and sets them again on destruction, so they return even when a
// failed ASSERT leaves the test early.
struct CommandLineGuard {
    std::vector<std::string> saved = CommandLine::Words();
    ~CommandLineGuard() { CommandLine::Set(saved); }
};
}   // namespace

TEST(CommandLine, ReadsWordsSwitchesAndValues) {
    CommandLineGuard guard;
    const char* argv[] = {"quellbrook", "--headless", "-qbdpi", "2.5", "-qblang", "ko", "-qbnohud", nullptr};
    // The count leaves out the closing null pointer.
    CommandLine::Set(7, argv);
    EXPECT_EQ(CommandLine::Whole(), "quellbrook --headless -qbdpi 2.5 -qblang ko -qbnohud");
    EXPECT_EQ(CommandLine::IndexOf("-qblang"), 4);
    EXPECT_EQ(CommandLine::IndexOf("-qbko"), -1);
    EXPECT_EQ(CommandLine::After("-qbdpi"), "2.5");
    EXPECT_EQ(CommandLine::After("-qblang"), "ko");
    EXPECT_EQ(CommandLine::After("-qbnohud"), std::nullopt);   // last word: no value
    EXPECT_EQ(CommandLine::After("-qbclean"), std::nullopt);
    EXPECT_TRUE(CommandLine::Has("-qbnohud"));
    EXPECT_FALSE(CommandLine::Has("-qbno"));   // a whole word, not a prefix
}

TEST(CommandLine, ContainsIsASubstringTestOfTheWholeLine) {
    CommandLineGuard guard;
    struct Case {
        std::vector<std::string> words;
        bool noAuto;
    };
    const Case cases[] = {
        {{"game", "-qbnoauto"}, true},
        {{"game", "x-qbnoautoy"}, true},
        {{"game", "-qbno", "auto"}, false},
        {{"game", "-qbnoaut"}, false},
        {{"game"}, false},
    };
    for (const auto& c : cases) {
        CommandLine::Set(c.words);
        // The words "-qbno" and "auto" join with a space between them, so they do not match, while
        // "x-qbnoautoy" does.
        EXPECT_EQ(CommandLine::Contains("-qbnoauto"), c.noAuto) << CommandLine::Whole();
    }
}

TEST(CommandLine, FirstOccurrenceWinsAndNullArgumentsAreEmpty) {
    CommandLineGuard guard;
    CommandLine::Set({"game", "-qblang", "de", "-qblang", "fr"});
    EXPECT_EQ(CommandLine::After("-qblang"), "de");
    const char* argv[] = {"game", nullptr, "-qbko"};
    CommandLine::Set(3, argv);
    ASSERT_EQ(CommandLine::Words().size(), 3u);
    // The null keeps its place as an empty word, so later indices do not shift.
    EXPECT_EQ(CommandLine::Words()[1], "");
    EXPECT_TRUE(CommandLine::Has("-qbko"));
}
