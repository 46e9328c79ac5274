/*
 * Tests where the program places itself and its files: whether its folder is an installed copy,
 * which config.ini path it uses, and which folder receives captures by default. Each test walks a
 * table of cases, using a TestFolder where real files matter.
 */
#include "persist/program_placement.h"

#include "persist/config_file.h"
#include "tests/ui/test_folder.h"

#include <fstream>

#include <gtest/gtest.h>

namespace tavrel::persist {
namespace {

namespace fs = std::filesystem;
using ui::test::TestFolder;

TEST(ProgramPlacementTest, OnlyTheMarkerFileMakesAnInstalledCopy) {
    TestFolder folder;
    // An empty folder is not an installed copy, and neither is one holding a directory with the
    // marker's name; only a regular file of that name counts.
    EXPECT_FALSE(IsInstalledCopy(folder.path()));
    fs::create_directory(folder / std::string(kInstalledMarkerName));
    EXPECT_FALSE(IsInstalledCopy(folder.path())) << "a folder of that name is no marker";
    fs::remove(folder / std::string(kInstalledMarkerName));
    std::ofstream(folder / std::string(kInstalledMarkerName)) << "";
    EXPECT_TRUE(IsInstalledCopy(folder.path()));
}

struct ConfigPlaceCase {
    bool installedCopy;
    bool writable;
    const char* file;
};

TEST(ProgramPlacementTest, AnInstalledCopyKeepsItsConfigurationWithTheUserEvenWhenWritable) {
    const ConfigPlaceCase cases[] = {
        {false, true, "/opt/tavrel/config.ini"},
        {false, false, "/home/ana/.config/tavrel-screenshot/config.ini"},
        {true, true, "/home/ana/.config/tavrel-screenshot/config.ini"}, // run by root
        {true, false, "/home/ana/.config/tavrel-screenshot/config.ini"},
    };
    for (const auto& c : cases) {
        // Only a copy that is not installed and whose folder is writable keeps config.ini in the
        // program folder; every other case puts it in a program folder below the given
        // configuration home.
        EXPECT_EQ(ChooseConfigFile("/opt/tavrel",
                                   KeepsConfigInProgramFolder(c.installedCopy, c.writable),
                                   "/home/ana/.config"),
                  c.file)
            << "installed " << c.installedCopy << ", writable " << c.writable;
    }
}

struct DestinationCase {
    const char* name;
    const char* pictures; // below the home folder; empty for none known
    bool picturesExists;
    bool installedCopy;
    const char* expected; // below the home folder; empty for the home folder itself
};

TEST(ProgramPlacementTest, DefaultCaptureFolder) {
    const DestinationCase cases[] = {
        {"existing pictures, build", "Pictures", true, false, "Pictures"},
        {"existing pictures, installed", "Pictures", true, true, "Pictures"},
        {"missing pictures, build: nothing made", "Pictures", false, false, ""},
        {"missing pictures, installed: made", "Imagens/Capturas", false, true, "Imagens/Capturas"},
        {"cannot be made, installed", "plain-file/Pictures", false, true, ""},
        {"no pictures folder known", "", false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder home;
        // A regular file in the home folder, so a pictures path below it cannot be created.
        std::ofstream(home / "plain-file") << "in the way";
        // An empty pictures entry becomes an empty path, meaning no pictures folder is known.
        const fs::path pictures = c.pictures[0] == '\0' ? fs::path() : home.path() / c.pictures;
        if (c.picturesExists) {
            fs::create_directories(pictures);
        }
        const fs::path expected = c.expected[0] == '\0' ? home.path() : home.path() / c.expected;
        // An existing pictures folder is used, and a missing one is created only for an installed
        // copy; otherwise, or when creation fails, the home folder is used.
        EXPECT_EQ(DefaultCaptureFolder(pictures, home.path(), c.installedCopy), expected);
        // Whenever the home folder was chosen, the pictures path must still not exist.
        if (!pictures.empty() && expected == home.path()) {
            EXPECT_FALSE(fs::exists(pictures)) << "left a folder behind";
        }
    }
}

} // namespace
} // namespace tavrel::persist
