/*
 * Tests the reading of language files into LanguageStrings, the listing of language names in a
 * program folder, the startup choice between the configured language and the Portugues fallback,
 * and the lookup of help pages. Numbered and Put write files byte for byte into a TestFolder. Each
 * line's text names its own number, so a text on the wrong line shows at once. LoadLanguage reads
 * a path and reports whether the file was complete, while ReadLanguage reads from an
 * AnsiLineReader and returns how many lines it took. The shipped-file tests read the program's own
 * data folder instead of a temporary one.
 */
#include "persist/language_file.h"

#include "tests/ui/test_folder.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::persist {
namespace {

namespace fs = std::filesystem;
using ui::test::TestFolder;

// Lines "<prefix>1" to "<prefix><count>", each ended by end.
std::string Numbered(const std::string& prefix, int count, const char* end = "\r\n") {
    // For example, Numbered("A", 3) gives "A1\r\nA2\r\nA3\r\n"; passing "\n" as end imitates a
    // file saved with LF endings.
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        bytes += prefix + std::to_string(i) + end;
    }
    return bytes;
}

void Put(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps the line endings exactly as given, so CR LF and LF files reach the reader
    // unchanged; the temporary stream is flushed and closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(LanguageFileTest, CompleteFileReplacesEveryText) {
    const TestFolder folder;
    Put(folder / "a.lng", Numbered("A", 89));
    LanguageStrings texts;
    EXPECT_TRUE(LoadLanguage(folder / "a.lng", texts));
    EXPECT_EQ(texts.line(1), "A1");
    EXPECT_EQ(texts.line(88), "A88");
    EXPECT_EQ(texts.line(89), "A89");
}

TEST(LanguageFileTest, TextsAfterTheEndOfAFileAreTheBuiltInOnes) {
    // Whatever language came before, the texts a file lacks are those of a
    // program that loaded only this file.
    const TestFolder folder;
    // a.lng fills every line, so any "A<n>" left after the second load would be the former
    // language leaking through.
    Put(folder / "a.lng", Numbered("A", LanguageStrings::kLineCount));
    Put(folder / "b.lng", Numbered("B", 50, "\n")); // saved by a Linux editor
    Put(folder / "c.lng", Numbered("C", 88));       // without the optional lines
    Put(folder / "d.lng", Numbered("D", 89));       // written before line 90 existed
    struct Case {
        const char* file;
        bool complete;
        int lastRead;
        const char* lastText;
    } const cases[] = {
        {"b.lng", false, 50, "B50"}, {"c.lng", true, 88, "C88"}, {"d.lng", true, 89, "D89"}};
    for (const Case& c : cases) {
        // A fresh LanguageStrings for each case, so each case sees only a.lng and then its own
        // file.
        LanguageStrings texts;
        ASSERT_TRUE(LoadLanguage(folder / "a.lng", texts));
        // Only b.lng, with 50 lines, is reported incomplete; c.lng shows that 88 lines are enough.
        EXPECT_EQ(LoadLanguage(folder / c.file, texts), c.complete) << c.file;
        EXPECT_EQ(texts.line(c.lastRead), c.lastText);
        // Lines from the one after the last read up to kCaptureFailed come out empty rather than
        // holding a.lng's text; for d.lng, whose last line is 89, the range starts at 90.
        for (int line = c.lastRead + 1; line <= line::kCaptureFailed; ++line) {
            EXPECT_EQ(texts.line(line), "") << c.file << " line " << line;
        }
        // Lines that files written before them lack: the program's English.
        EXPECT_EQ(texts.line(line::kNoWindowPicking),
                  "This desktop does not tell programs where windows are, so no window can be "
                  "picked here.")
            << c.file;
        EXPECT_EQ(texts.line(line::kMonitorUnderPointer), "monitor under the pointer") << c.file;
        EXPECT_EQ(texts.line(line::kOpenFolder), "Open folder") << c.file;
        // From kKeysBoundByDesktop to the last line, each text is a non-empty built-in one and
        // none is a.lng's.
        for (int line = line::kKeysBoundByDesktop; line <= LanguageStrings::kLineCount; ++line) {
            EXPECT_NE(texts.line(line), "A" + std::to_string(line)) << c.file;
            EXPECT_FALSE(texts.line(line).empty()) << c.file << " " << line;
        }
    }
}

TEST(LanguageFileTest, LinesAfterTheLastTextAreIgnored) {
    LanguageStrings texts;
    constexpr int kLast = LanguageStrings::kLineCount;
    // ReadLanguage stops at kLineCount: given two lines more, it returns kLineCount, and a line
    // number past the end reads as empty.
    EXPECT_EQ(ReadLanguage(ui::AnsiLineReader(Numbered("C", kLast + 2)), texts), kLast);
    EXPECT_EQ(texts.line(kLast), "C" + std::to_string(kLast));
    EXPECT_EQ(texts.line(kLast + 1), "");
}

TEST(LanguageFileTest, EightyEightLinesAreComplete) {
    const TestFolder folder;
    Put(folder / "a.lng", Numbered("A", 88));
    LanguageStrings texts;
    texts.setLine(89, "former");
    EXPECT_TRUE(LoadLanguage(folder / "a.lng", texts));
    EXPECT_EQ(texts.line(88), "A88");
    EXPECT_EQ(texts.line(89), "") << "the failure status falls back to the program's own";
}

TEST(LanguageFileTest, LinesAreTakenWholeWithTheirBlanksAndCodePage) {
    LanguageStrings texts;
    // Leading and trailing blanks, an empty second line and a tab all survive, and the bytes past
    // ASCII are read in the code page, not as UTF-8.
    ReadLanguage(ui::AnsiLineReader("  Op\xE7\xF5"
                                    "es \r\n\r\n\tTab\r\n"),
                 texts);
    EXPECT_EQ(texts.line(1), "  Opções ");
    EXPECT_EQ(texts.line(2), "");
    EXPECT_EQ(texts.line(3), "\tTab");
}

// A translator's editor may save UTF-8, with or without a byte order mark.
TEST(LanguageFileTest, Utf8FileGivesItsOwnCharacters) {
    LanguageStrings texts;
    ReadLanguage(ui::AnsiLineReader("\xEF\xBB\xBF\xD0\x9E\xD0\xB1\xD1\x89\xD0\xB8\xD0\xB5"
                                    "\r\n"
                                    "Op\xC3\xA7\xC3\xB5"
                                    "es\r\n"),
                 texts);
    EXPECT_EQ(texts.line(1), "\u041E\u0431\u0449\u0438\u0435");
    EXPECT_EQ(texts.line(2), "Op\u00E7\u00F5es");
}

TEST(LanguageFileTest, MissingFileChangesNothing) {
    const TestFolder folder;
    LanguageStrings texts;
    texts.setLine(5, "kept");
    EXPECT_FALSE(LoadLanguage(folder / "missing.lng", texts));
    EXPECT_FALSE(LoadLanguage(folder.path(), texts));
    EXPECT_EQ(texts.line(5), "kept");
}

TEST(LanguageFileTest, ListsNamesWithoutTheirExtension) {
    const TestFolder folder;
    fs::create_directory(folder / "language");
    for (const char* name : {"Portugues.lng", "English.lng", "notes.txt", "a.lng.bak"}) {
        Put(folder / "language" / name, "x");
    }
    // Only regular files ending in .lng count, so notes.txt, a.lng.bak and the directory
    // folder.lng are all left out.
    fs::create_directory(folder / "language" / "folder.lng");
    // Names come back in no promised order, hence the sort; a folder that does not exist gives an
    // empty list.
    std::vector<std::string> names = ListLanguageNames(folder.path().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"English", "Portugues"}));
    EXPECT_TRUE(ListLanguageNames((folder / "nothing").string()).empty());
}

TEST(LanguageFileTest, StartupTakesTheConfiguredLanguageOrTheFallback) {
    const TestFolder folder;
    const std::string program = folder.path().string();
    fs::create_directory(folder / "language");
    Put(folder / "language" / "English.lng", "x");
    using Outcome = LanguageChoice::Outcome;
    struct Case {
        const char* configured;
        bool fallbackPresent;
        bool listHasEntries;
        Outcome outcome;
        const char* name;
    };
    // A configured language that has a file wins; otherwise Portugues is selected when present;
    // with neither, the result is NotFound with an empty name, unless the list has no entries, in
    // which case the configured name is kept as given.
    for (const Case& c : {
             Case{"English", false, true, Outcome::Select, "English"},
             Case{"Deutsch", true, true, Outcome::Select, "Portugues"},
             Case{"", true, true, Outcome::Select, "Portugues"},
             Case{"Deutsch", false, true, Outcome::NotFound, ""},
             Case{"", false, true, Outcome::NotFound, ""},
             Case{"Deutsch", false, false, Outcome::KeepConfigured, "Deutsch"},
         }) {
        // The cases run in order on one folder, and each writes or removes Portugues.lng first, so
        // English.lng and that fallback are the only files ever present.
        if (c.fallbackPresent) {
            Put(folder / "language" / "Portugues.lng", "x");
        } else {
            fs::remove(folder / "language" / "Portugues.lng");
        }
        const LanguageChoice choice =
            ChooseStartupLanguage(program, c.configured, c.listHasEntries);
        EXPECT_EQ(choice.outcome, c.outcome) << c.configured;
        EXPECT_EQ(choice.name, c.name) << c.configured;
    }
}

// The language files the program ships: complete, every line filled, in the
// code page the program reads, with CR LF.
class ShippedLanguageTest : public testing::TestWithParam<const char*> {};

TEST_P(ShippedLanguageTest, IsCompleteWindows1252WithCrLf) {
    const fs::path file =
        fs::path(TAVREL_SOURCE_DIR) / "data/language" / (std::string(GetParam()) + ".lng");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    const std::string bytes = contents.str();
    ASSERT_FALSE(bytes.empty()) << file;

    // Counts LF endings and checks that every CR and every LF stands in a CR LF pair.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
            ++lines;
        } else if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at " << i;
        }
        // Bytes the code page leaves undefined, and UTF-8 lead bytes of
        // letters the code page has, betray a file saved as UTF-8.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        EXPECT_TRUE(byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D &&
                    byte != 0xC3)
            << "byte " << i;
    }
    // One CR LF per line, so the LF count must equal kLineCount; a last line without its ending
    // would fail here.
    EXPECT_EQ(lines, static_cast<std::size_t>(LanguageStrings::kLineCount));

    LanguageStrings texts;
    // LoadLanguage keeps blanks as they stand, so the loaded texts themselves are checked for
    // being non-empty and for having no blank at either end.
    EXPECT_TRUE(LoadLanguage(file, texts));
    for (int line = 1; line <= LanguageStrings::kLineCount; ++line) {
        const std::string& text = texts.line(line);
        ASSERT_FALSE(text.empty()) << "line " << line;
        EXPECT_TRUE(text.front() != ' ' && text.back() != ' ') << "stray blank in line " << line;
    }
}

// A shipped file speaks its own language in the latest lines too, where a
// file written before them shows the built-in English.
TEST(ShippedLanguageTest, LatestLinesAreTheFilesOwn) {
    // kOpenFolder's built-in text is "Open folder", so reading "Abrir pasta" proves the line came
    // from the file.
    const fs::path file = fs::path(TAVREL_SOURCE_DIR) / "data/language/Portugues.lng";
    LanguageStrings texts;
    ASSERT_TRUE(LoadLanguage(file, texts));
    EXPECT_EQ(texts.line(line::kAllMonitors), "todos os monitores");
    EXPECT_EQ(texts.line(line::kOpenFolder), "Abrir pasta");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageTest,
                         testing::Values("Portugues", "English", "Espanol"));

// Each language opens its own help page where the program has one; the
// Portuguese page is there in every copy and stands in for the others.
TEST(LanguageFileTest, HelpPageOfALanguageOrThePortugueseOne) {
    const TestFolder folder;
    // Folder.html is a directory and must not be taken as a page; Upper.HTML shows that the
    // extension may be in capitals and is returned as spelled.
    fs::create_directories(folder / "language" / "Folder.html");
    Put(folder / "language" / "English.html", "<html>");
    Put(folder / "language" / "Upper.HTML", "<html>");
    Put(folder / "leiame.html", "<html>");
    const std::string base = folder.path().string();
    const struct {
        std::string language;
        std::string page;
    } cases[] = {
        {"English", base + "/language/English.html"},
        {"Upper", base + "/language/Upper.HTML"},
        {"Portugues", base + "/leiame.html"},
        {"Espanol", base + "/leiame.html"},
        {"Folder", base + "/leiame.html"},
        {"", base + "/leiame.html"},
        {"../language/English", base + "/leiame.html"},
    };
    // A language with a page file in language/ gets that page; every other name, whether empty or
    // holding a path such as "../language/English", gets leiame.html in the program folder, even
    // when the path would reach an existing page.
    for (const auto& c : cases) {
        EXPECT_EQ(HelpFile(base, c.language), c.page) << c.language;
    }
}

} // namespace
} // namespace tavrel::persist
