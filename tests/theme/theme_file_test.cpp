/*
 * Tests the theme loader, which reads a theme file of picture lines followed by five colour lines,
 * hands each picture to the receiver's loadPicture and each colour to setColour in file order, and
 * returns false at the first line that fails. ThemeFolder writes real picture files and a theme
 * file naming them; RecordingReceiver records which slot got which file and which colour got which
 * value. Other tests cover how file and picture paths are built, how a colour line is parsed, and
 * which theme names a folder offers.
 */
#include "persist/theme_file.h"

#include "tests/ui/test_folder.h"

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrel::persist {
namespace {

namespace fs = std::filesystem;
using ui::test::TestFolder;
using enum PictureGroup;

// Parent folders are made first so pictures in subfolders such as "Azul" can be written; the
// temporary stream is closed at the end of the statement.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Loads a picture when its file exists, as the window's loader does for a
// readable picture; remembers where each slot's picture came from.
class RecordingReceiver : public ThemeReceiver {
  public:
    bool loadPicture(PictureSlot slot, const fs::path& file) override {
        // A missing file, or a folder as in the "." case, is refused, so a test can make the
        // loader fail through the name on a line alone.
        if (!fs::is_regular_file(file)) {
            return false;
        }
        // Only the file name is kept, so expectations do not depend on where the temporary folder
        // is.
        pictures.emplace_back(slot, file.filename().string());
        return true;
    }
    // The map keeps one value per colour; its size is how many distinct colours were stored.
    void setColour(ThemeColour colour, std::int32_t value) override { colours[colour] = value; }

    std::vector<std::pair<PictureSlot, std::string>> pictures;
    std::map<ThemeColour, std::int32_t> colours;
};

// A theme folder with one picture file per line, "p1.png" to "p18.png", and a
// theme file that names them, CR LF ended, followed by the colour lines.
class ThemeFolder {
  public:
    // Each picture holds just the word "picture": the receiver checks that the file exists, not
    // what it contains.
    ThemeFolder() {
        for (int i = 1; i <= kThemePictureCount; ++i) {
            WriteBytes(folder_ / Picture(i), "picture");
        }
    }
    static std::string Picture(int line) { return "p" + std::to_string(line) + ".png"; }
    std::vector<std::string> Lines(const std::vector<std::string>& colours) const {
        std::vector<std::string> lines;
        for (int i = 1; i <= kThemePictureCount; ++i) {
            lines.push_back(Picture(i));
        }
        lines.insert(lines.end(), colours.begin(), colours.end());
        return lines;
    }
    // Every line, the last one included, ends with lineEnd; CR LF unless a test asks otherwise.
    void Write(const std::string& name, const std::vector<std::string>& lines,
               const std::string& lineEnd = "\r\n") const {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += line + lineEnd;
        }
        WriteBytes(folder_ / (name + ".txt"), bytes);
    }
    const fs::path& path() const { return folder_.path(); }
    fs::path operator/(const std::string& name) const { return folder_ / name; }

  private:
    TestFolder folder_;
};

const std::vector<std::string> kColours = {"483C2B", "FFFFFF", "", "00FF00", "0000FF"};

TEST(ThemeFileTest, FillsEverySlotAndColourFromItsLine) {
    const ThemeFolder theme;
    theme.Write("Blue", theme.Lines(kColours));
    RecordingReceiver receiver;

    EXPECT_TRUE(LoadThemeFile(theme.path(), "Blue", receiver));

    // File order differs from slot order: main buttons go 0, 4, 1, 5 and so on, and Other goes 0,
    // 2, 1, 3, so this pins the mapping from line to slot.
    const std::vector<std::pair<PictureSlot, std::string>> expected = {
        {{Background, 0}, "p1.png"}, {{Line, 0}, "p2.png"},    {{MainBtn, 0}, "p3.png"},
        {{MainBtn, 4}, "p4.png"},    {{MainBtn, 1}, "p5.png"}, {{MainBtn, 5}, "p6.png"},
        {{MainBtn, 2}, "p7.png"},    {{MainBtn, 6}, "p8.png"}, {{MainBtn, 3}, "p9.png"},
        {{MainBtn, 7}, "p10.png"},   {{Act, 0}, "p11.png"},    {{Act, 1}, "p12.png"},
        {{Peq, 0}, "p13.png"},       {{Peq, 1}, "p14.png"},    {{Other, 0}, "p15.png"},
        {{Other, 2}, "p16.png"},     {{Other, 1}, "p17.png"},  {{Other, 3}, "p18.png"},
    };
    EXPECT_EQ(receiver.pictures, expected);
    const std::map<ThemeColour, std::int32_t> colours = {{ThemeColour::Text, 0x483C2B},
                                                         {ThemeColour::ButtonText, 0xFFFFFF},
                                                         {ThemeColour::Status, 0},
                                                         {ThemeColour::Title, 0x00FF00},
                                                         {ThemeColour::CheckBack, 0x0000FF}};
    EXPECT_EQ(receiver.colours, colours);
}

TEST(ThemeFileTest, ReadsLinuxLineEndsBlanksAndLaterLinesAlike) {
    const ThemeFolder theme;
    std::vector<std::string> lines = theme.Lines(kColours);
    lines[0] = "  p1.png\t";
    lines[19] = " FFFFFF ";
    lines.push_back("a 24th line is ignored");
    theme.Write("Linux", lines, "\n");
    RecordingReceiver receiver;

    EXPECT_TRUE(LoadThemeFile(theme.path(), "Linux", receiver));

    EXPECT_EQ(receiver.pictures.size(), 18U);
    EXPECT_EQ(receiver.pictures[0].second, "p1.png");
    EXPECT_EQ(receiver.colours[ThemeColour::ButtonText], 0xFFFFFF);
}

TEST(ThemeFileTest, PictureNamesAreWindows1252AndMayUseBackslashes) {
    const ThemeFolder theme;
    // On disk the name is UTF-8, while the theme line holds the single byte 0xE9 and a backslash,
    // so the loader must convert the name and the separator to find the file.
    WriteBytes(theme / "Azul" / "Fundo \xC3\xA9.png", "picture"); // "Fundo é.png" in UTF-8
    std::vector<std::string> lines = theme.Lines(kColours);
    lines[0] = "Azul\\Fundo \xE9.png"; // the same name in Windows-1252
    theme.Write("Azul", lines);
    RecordingReceiver receiver;

    EXPECT_TRUE(LoadThemeFile(theme.path(), "Azul", receiver));

    EXPECT_EQ(receiver.pictures[0].second, "Fundo \xC3\xA9.png");
}

// A failure stops the load where it happens: what was stored before stays,
// nothing after it is stored.
TEST(ThemeFileTest, StopsAtTheFailingLine) {
    struct Broken {
        const char* what;
        int line;             // 1 to 23
        const char* contents; // that line's text; nullptr: the file ends before it
        std::size_t picturesStored;
        std::size_t coloursStored;
    };
    const Broken cases[] = {
        {"missing picture on line 7", 7, "missing.png", 6, 0},
        {"empty picture line", 1, "", 0, 0},
        {"picture line naming a folder", 2, ".", 1, 0},
        {"colour that is no number", 21, "red", 18, 2},
        {"colour too wide", 19, "123456789", 18, 0},
        {"file ends after 22 lines", 23, nullptr, 18, 4},
        {"file ends after 5 lines", 6, nullptr, 5, 0},
    };
    for (const Broken& broken : cases) {
        SCOPED_TRACE(broken.what);
        // A fresh folder per case, so files written for one case cannot affect the next.
        const ThemeFolder theme;
        std::vector<std::string> lines = theme.Lines(kColours);
        // Lines are numbered from 1; with no contents, cutting the list to this index keeps only
        // the lines before the broken one.
        const auto index = static_cast<std::size_t>(broken.line - 1);
        if (broken.contents == nullptr) {
            lines.resize(index);
        } else {
            lines[index] = broken.contents;
        }
        theme.Write("Broken", lines);
        RecordingReceiver receiver;

        EXPECT_FALSE(LoadThemeFile(theme.path(), "Broken", receiver));

        EXPECT_EQ(receiver.pictures.size(), broken.picturesStored);
        EXPECT_EQ(receiver.colours.size(), broken.coloursStored);
    }
}

TEST(ThemeFileTest, MissingFileOrFolderLoadsNothing) {
    const TestFolder folder;
    RecordingReceiver receiver;
    // First the theme folder is missing, then the folder exists without Default.txt; both fail and
    // store nothing.
    EXPECT_FALSE(LoadThemeFile(folder / "theme", "Default", receiver));
    EXPECT_FALSE(LoadThemeFile(folder.path(), "Default", receiver));
    EXPECT_TRUE(receiver.pictures.empty());
    EXPECT_TRUE(receiver.colours.empty());
}

TEST(ThemeFileTest, NamesAreJoinedToTheFolderAsText) {
    EXPECT_EQ(ThemeFilePath("/opt/t/theme", "Dark"), fs::path("/opt/t/theme/Dark.txt"));
    // The name is appended as text rather than joined as a path, so a name that looks absolute
    // stays under the folder instead of replacing it.
    EXPECT_EQ(ThemeFilePath("/opt/t/theme", "/etc/x"), fs::path("/opt/t/theme//etc/x.txt"));
    // A picture name is trimmed and its backslash becomes a folder separator.
    EXPECT_EQ(ThemePicturePath("/opt/t/theme", " Dark\\bg.png "),
              fs::path("/opt/t/theme/Dark/bg.png"));
}

TEST(ThemeColourTest, ReadsHexadecimalBlueGreenRed) {
    // Hexadecimal, upper or lower case, must fit 32 bits after leading zeros; eight F's read as
    // -1. A blank or all-space line is 0, while any sign, prefix, inner space or non-hex character
    // is refused.
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"FFFFFF", 0x00FFFFFF},
        {"ffffff", 0x00FFFFFF},
        {"", 0},
        {"   ", 0},
        {"0", 0},
        {"483C2B", 0x00483C2B},
        {" 80 ", 0x80},
        {"FFFFFFFF", -1},
        {"80000012", static_cast<std::int32_t>(0x80000012U)},
        {"0000000000FF", 0xFF}, // leading zeros are not significant
        {"100000000", std::nullopt},
        {"FF FF", std::nullopt},
        {"&H00FF", std::nullopt},
        {"-1", std::nullopt},
        {"0x10", std::nullopt},
        {"G", std::nullopt},
    };
    for (const auto& [line, value] : cases) {
        EXPECT_EQ(ParseThemeColour(line), value) << '"' << line << '"';
    }
}

TEST(ThemeListTest, OffersTheFolderTextFilesButDefaultItself) {
    const TestFolder folder;
    // Only the exact name "Default" is left out, so "default" is offered; an upper case .TXT
    // counts, while .md files, files with no extension and a folder named Folder.txt do not.
    for (const char* name :
         {"Default.txt", "default.txt", "Dark.txt", "Loud.TXT", "notes.md", "Default"}) {
        WriteBytes(folder / name, "x");
    }
    fs::create_directory(folder / "Folder.txt");

    EXPECT_THAT(ListThemeNames(folder.path()),
                testing::UnorderedElementsAre("default", "Dark", "Loud"));
}

TEST(ThemeListTest, KeepsTheFoldersOrder) {
    const TestFolder folder;
    for (const char* name : {"m.txt", "b.txt", "z.txt", "a.txt", "q.txt"}) {
        WriteBytes(folder / name, "x");
    }
    // The expected order is whatever the directory iteration yields, so this checks that
    // ListThemeNames keeps that order and does not sort.
    std::vector<std::string> folderOrder;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        folderOrder.push_back(entry.path().stem().string());
    }
    EXPECT_EQ(ListThemeNames(folder.path()), folderOrder);
}

TEST(ThemeListTest, MissingFolderOffersNothing) {
    const TestFolder folder;
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ListThemeNames(folder / "theme").empty());
}

} // namespace
} // namespace tavrel::persist
