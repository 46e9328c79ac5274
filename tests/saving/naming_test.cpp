/*
 * Tests of the naming and sizing helpers. CaptureFileName builds a path from the settings' folder,
 * name template, counter, optional stamp and format. ChooseCaptureName walks past names that an
 * injected existence check reports as taken, which keeps those tests off the disk. TargetSize
 * turns the resize settings into a picture size, or into nothing when they cannot be used.
 * DirectoryExists alone is checked against a real temporary folder, and the fixed time lets
 * stamped names be compared exactly.
 */
#include "capture/directory_test.h"
#include "capture/file_naming.h"
#include "capture/target_size.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <set>

namespace tavrel::capture {
namespace {

// A fixed local time of 14:35:07, set in tm fields: the year counts from 1900 and the month from
// zero.
std::tm ChristmasAfternoon() {
    std::tm t{};
    t.tm_year = 2008 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 25;
    t.tm_hour = 14;
    t.tm_min = 35;
    t.tm_sec = 7;
    return t;
}

// Settings with only the output folder set, so each case changes just the fields it tests.
Settings Defaults(const std::string& folder = "/pics") {
    Settings s;
    s.outputDir = folder;
    return s;
}

TEST(CaptureFileName, FollowsTheTemplate) {
    struct Case {
        const char* nameTemplate;
        std::int16_t counter;
        const char* format;
        const char* expected;
    };
    // Each # becomes the counter, a negative counter keeps its minus sign, a template without # is
    // used as it stands, the format lower-cased becomes the extension, and 32767 is the largest
    // counter an int16_t holds.
    for (const Case& c : std::initializer_list<Case>{
             {"Screenshot#", 0, "JPG", "/pics/Screenshot0.jpg"},
             {"Screenshot#", -2, "JPG", "/pics/Screenshot-2.jpg"},
             {"Shot#-#", 7, "PNG", "/pics/Shot7-7.png"},
             {"fixed", 7, "BMP", "/pics/fixed.bmp"},
             {"a#b", 32767, "TIF", "/pics/a32767b.tif"},
         }) {
        Settings s = Defaults();
        s.nameTemplate = c.nameTemplate;
        s.format = c.format;
        EXPECT_EQ(CaptureFileName(s, c.counter, ChristmasAfternoon()), c.expected);
    }
}

TEST(CaptureFileName, StampUsesTheLocaleFormatsWithSeparatorsReplaced) {
    // The folder already ends in a slash and the name is still joined with one more, which the
    // expected paths keep.
    Settings s = Defaults("/out/");
    s.stampDateTime = kSet;
    // The C locale writes the time as %H:%M:%S and the date as %m/%d/%y.
    ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
    // The stamp follows the name after " - ", time first and date second, with each ':' and '/' of
    // the locale's formats turned into '-'.
    EXPECT_EQ(CaptureFileName(s, 0, ChristmasAfternoon()),
              "/out//Screenshot0 - 14-35-07 12-25-08.jpg");
    // Brazilian Portuguese writes day/month/year with the century.
    if (std::setlocale(LC_TIME, "pt_BR.UTF-8") != nullptr) {
        EXPECT_EQ(CaptureFileName(s, 0, ChristmasAfternoon()),
                  "/out//Screenshot0 - 14-35-07 25-12-2008.jpg");
        // Reset to C so tests run after this one see the formats they expect; this runs only where
        // the locale was installed.
        std::setlocale(LC_TIME, "C");
    }
}

TEST(ChooseCaptureName, MovesPastTakenNumbersButKeepsAFixedName) {
    std::set<std::string> taken = {"/pics/Screenshot3.jpg", "/pics/Screenshot4.jpg",
                                   "/pics/fixed.jpg"};
    const auto exists = [&](const std::string& p) { return taken.count(p) > 0; };
    Settings s = Defaults();
    // 3 and 4 are taken, so the choice starting at 3 moves to 5 and hands back that counter for
    // the caller to keep.
    auto chosen = ChooseCaptureName(s, 3, ChristmasAfternoon(), exists);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, "/pics/Screenshot5.jpg");
    EXPECT_EQ(chosen->counter, 5);

    s.nameTemplate = "fixed";
    // A name without # does not change with the counter, so it is returned even though it is
    // taken.
    chosen = ChooseCaptureName(s, 3, ChristmasAfternoon(), exists);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, "/pics/fixed.jpg");

    s.nameTemplate = "Screenshot#";
    taken.insert("/pics/Screenshot32767.jpg");
    // With 32767 taken and no higher value in an int16_t, no name is chosen.
    EXPECT_FALSE(ChooseCaptureName(s, 32767, ChristmasAfternoon(), exists));
}

TEST(TargetSize, FollowsTheResizeOptions) {
    struct Case {
        bool resize;
        bool absolute;
        const char* width;
        const char* height;
        const char* percent;
        Size source;
        std::optional<Size> expected;
    };
    // Without resize the source size is kept. Halves round to the even neighbour: 800.5 gives 800,
    // 801.5 gives 802, and 50% of 1023 × 767 gives 512 × 384. 33% of 768 is 253.44, which gives
    // 253. A value that is not a number, a zero, an empty percent, or 3000000000 (past 2147483647)
    // gives nothing.
    for (const Case& c : std::initializer_list<Case>{
             {false, true, "800", "600", "100", {1920, 1080}, Size{1920, 1080}},
             {true, true, "800.5", "600", "100", {1920, 1080}, Size{800, 600}},
             {true, true, "801.5", "600", "100", {1920, 1080}, Size{802, 600}},
             {true, false, "1", "1", "50", {1023, 767}, Size{512, 384}},
             {true, false, "1", "1", "33", {1024, 768}, Size{338, 253}},
             {true, false, "1", "1", "100", {1023, 767}, Size{1023, 767}},
             {true, true, "abc", "600", "100", {1920, 1080}, std::nullopt},
             {true, true, "0", "600", "100", {1920, 1080}, std::nullopt},
             {true, false, "1", "1", "", {1920, 1080}, std::nullopt},
             {true, true, "3000000000", "600", "100", {1920, 1080}, std::nullopt},
         }) {
        Settings s;
        s.resizeAbsolute = c.absolute;
        s.resizeRelative = !c.absolute;
        s.width = c.width;
        s.height = c.height;
        s.percent = c.percent;
        EXPECT_EQ(TargetSize(c.source, c.resize, s), c.expected)
            << c.width << "x" << c.height << " " << c.percent << "%";
    }
}

// True for an existing folder and for a missing one whose parent is missing too; false only for a
// missing folder the check could create, and that folder must not be left behind.
TEST(DirectoryExists, IsFalseOnlyForACreatableMissingFolderAndLeavesNothing) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("tavrel-dir-test-" + std::to_string(::getpid()));
    fs::create_directories(root);
    EXPECT_TRUE(DirectoryExists(root.string()));
    EXPECT_TRUE(DirectoryExists((root / "missing" / "deeper").string()));
    EXPECT_FALSE(DirectoryExists((root / "new").string()));
    EXPECT_FALSE(fs::exists(root / "new"));
    fs::remove_all(root);
}

} // namespace
} // namespace tavrel::capture
