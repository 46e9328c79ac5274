/*
 * Tests how the configuration window reads config.ini into the option pages' controls and writes
 * them back when the window closes. Each test writes a file through the ConfigWindow helpers,
 * calls Load, checks the controls or the load result, then calls Close and compares the written
 * bytes. The files are built from DefaultLines or kChangedLines, both indexed from zero, so
 * lines[i] holds file line i + 1. The tests also cover what closing does to the autostart entry,
 * files that fail to load, and writes that fail.
 */
#include "persist/autostart_entry.h"
#include "tests/persist/changed_config_lines.h"
#include "tests/persist/window_fixture.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;
using Outcome = persist::ConfigLoadResult::Outcome;

// The file a first run writes, apart from its destination (line 2).
std::vector<std::string> DefaultLines(const std::string& destination) {
    return {"TVR-V1.7",   destination, "F12",  "F11", "F10", "JPG", "80",   "Screenshot#",
            "0",          "0",         "1024", "768", "0",   "100", "True", "False",
            "Bilinear +", "1",         "0",    "0",   "0",   "",    "0",    "5",
            "Default",    "0",         "0",    "0",   "0",   "0",   "1"};
}

// Helpers over the window fixture: Write and Written put and read config.ini, Load reads it into
// the controls, and Text reads what a field or list shows.
class ConfigWindow : public ProgramWindow {
  protected:
    // The default ending is CR LF; passing "\n" lets a test check that LF files load the same way.
    void Write(const std::vector<std::string>& lines, const char* end = "\r\n") {
        Put(File("config.ini"), Join(lines, end));
    }
    persist::ConfigLoadResult Load() { return window_->config().LoadConfig(); }
    // Closes the window with its close box's event, which writes the file.
    void Close() { window_->close(); }
    std::string Written() { return Contents(File("config.ini")); }
    std::string Destination() { return pages().general->txtPath->text().toStdString(); }
    std::string Text(QLineEdit* field) { return field->text().toStdString(); }
    std::string Text(QComboBox* list) { return list->currentText().toStdString(); }
};

// With no file the load reports NoFile and every control keeps its default value.
TEST_F(ConfigWindow, NoFileKeepsTheDefaultsAndCloseWritesThemAll) {
    ASSERT_EQ(Load().outcome, Outcome::NoFile);
    EXPECT_EQ(Text(pages().general->cboTecla), "F12");
    EXPECT_EQ(Text(pages().resize->txtAltura), "768");
    EXPECT_EQ(Text(pages().program->cboTema), "Default");

    Close();
    // The destination comes from the control because the window picks it when no file exists;
    // every other line must equal the defaults.
    EXPECT_EQ(Written(), Join(DefaultLines(Destination())));
    EXPECT_FALSE(fs::exists(window_->config().places().autostartEntry));
}

TEST_F(ConfigWindow, EveryValueGoesThroughItsControlAndBackByteForByte) {
    // The same file is loaded once with LF and once with CR LF endings; each value must come back
    // identical either way.
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR LF");
        window_->show();
        Write(kChangedLines, end);
        ASSERT_TRUE(Load().ok());
        fs::remove(File("config.ini")); // what is there after closing was written then

        auto& general = *pages().general;
        auto& capture = *pages().capture;
        auto& resize = *pages().resize;
        auto& program = *pages().program;
        EXPECT_EQ(Destination(), "/home/ana/Férias");
        EXPECT_EQ(Text(general.cboTecla), "F9");
        EXPECT_EQ(Text(general.cboRegiao), "F8");
        EXPECT_EQ(Text(general.cboItens), "Numpad 3");
        EXPECT_EQ(Text(capture.cboFormato), "PNG");
        // PNG has no quality setting, so a disabled quality field shows the value went through the
        // format list's change handler and was not just stored.
        EXPECT_FALSE(capture.txtQualidade->isEnabled()) << "the format's handler ran";
        EXPECT_EQ(Text(capture.txtNome), "Tela #");
        EXPECT_EQ(capture.data.box->value(), 1);
        EXPECT_EQ(Text(resize.txtLargura), "1280");
        EXPECT_EQ(Text(resize.txtAltura), "960");
        EXPECT_TRUE(resize.relative.button->isChecked());
        EXPECT_FALSE(resize.absolute.button->isChecked());
        EXPECT_TRUE(resize.txtPerc->isEnabled()) << "the option's handler ran";
        EXPECT_EQ(Text(resize.cboFilter), "Bicubic");
        EXPECT_EQ(resize.interpolationMode(), capture::InterpolationMode::Bicubic);
        EXPECT_EQ(resize.item.box->value(), 2);
        EXPECT_TRUE(capture.txtSeg->isEnabled()) << "auto-capture's handler ran";
        EXPECT_EQ(window_->languages().language(), "English");
        EXPECT_EQ(program.startInTray.box->value(), 2);
        EXPECT_EQ(capture.cboMonitors->currentIndex(), capture::kAllMonitors);
        EXPECT_EQ(capture.clipboard.box->value(), 1);
        EXPECT_EQ(capture.pointer.box->value(), 2);
        EXPECT_EQ(program.notifyHidden.box->value(), 0);

        Close();
        EXPECT_EQ(Written(), Join(kChangedLines));
        // Closing with start with session checked in the changed lines creates the autostart
        // entry.
        EXPECT_TRUE(fs::exists(window_->config().places().autostartEntry));
    }
}

// A file edited from the defaults. failedLine is the 1-based line the load must stop at. check
// runs whether or not the load fails, so it can show which earlier lines were applied and which
// values kept their defaults.
struct EdgeCase {
    const char* what;
    std::function<void(std::vector<std::string>&)> edit;
    int failedLine; // 0 when the file loads
    std::function<void(app::OptionPages&)> check;
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) {
    return out << c.what;
}

class ConfigEdgeCase : public ConfigWindow, public testing::WithParamInterface<EdgeCase> {};

TEST_P(ConfigEdgeCase, ThroughTheControls) {
    const EdgeCase& c = GetParam();
    std::vector<std::string> lines = DefaultLines("/tmp");
    c.edit(lines);
    Write(lines);
    const persist::ConfigLoadResult result = Load();
    // A failing load must report both the Failed outcome and the exact line number; the reason is
    // printed only to explain a mismatch.
    if (c.failedLine != 0) {
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.failedLine, c.failedLine) << result.reason;
    } else {
        EXPECT_TRUE(result.ok()) << result.failedLine << ": " << result.reason;
    }
    // Runs after both outcomes, because a failed load still keeps the lines it applied before
    // stopping.
    c.check(pages());
}

// Takes a 1-based line number, as the file and the load result count lines; Line(11, "0800")
// replaces lines[10], the width.
auto Line(int number, std::string text) {
    return [number, text](std::vector<std::string>& lines) {
        lines[static_cast<std::size_t>(number - 1)] = text;
    };
}

// Rules these cases pin down: blanks around the header are trimmed, leading zeros are dropped, a
// bad value stops the load at its own line, and some unknown values fall back to a default without
// failing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigEdgeCase,
    testing::Values(
        EdgeCase{"header with blanks", Line(1, "  TVR-V1.7  "), 0,
                 [](app::OptionPages& p) { EXPECT_EQ(p.general->txtPath->text(), "/tmp"); }},
        EdgeCase{"0800 wide", Line(11, "0800"), 0,
                 [](app::OptionPages& p) { EXPECT_EQ(p.resize->txtLargura->text(), "800"); }},
        EdgeCase{"wider than 16 bits",
                 [](std::vector<std::string>& lines) {
                     lines[9] = "1";
                     // 32768 is one more than the largest signed 16-bit value, so the load stops
                     // here and the width keeps 1024.
                     lines[10] = "32768";
                 },
                 11,
                 [](app::OptionPages& p) {
                     EXPECT_EQ(p.capture->data.box->value(), 1) << "line 10 was applied";
                     EXPECT_EQ(p.resize->txtLargura->text(), "1024");
                 }},
        EdgeCase{"key F13", Line(3, "F13"), 3,
                 [](app::OptionPages& p) { EXPECT_EQ(p.general->cboTecla->currentText(), "F12"); }},
        EdgeCase{"format in lower case", Line(6, "png"), 6, [](app::OptionPages&) {}},
        EdgeCase{"swapped keys",
                 [](std::vector<std::string>& lines) {
                     // The capture key and region key lines may swap values without the load
                     // treating it as a clash.
                     lines[2] = "F11";
                     lines[3] = "F12";
                 },
                 0,
                 [](app::OptionPages& p) {
                     EXPECT_EQ(p.general->cboTecla->currentText(), "F12");
                     EXPECT_EQ(p.general->cboRegiao->currentText(), "F11");
                 }},
        EdgeCase{
            "theme without its file", Line(25, "Azul"), 0,
            [](app::OptionPages& p) { EXPECT_EQ(p.program->cboTema->currentText(), "Default"); }},
        EdgeCase{"options as numbers",
                 [](std::vector<std::string>& lines) {
                     lines[14] = "-1";
                     lines[15] = "0";
                 },
                 0,
                 [](app::OptionPages& p) {
                     EXPECT_TRUE(p.resize->absolute.button->isChecked());
                     EXPECT_FALSE(p.resize->relative.button->isChecked());
                 }},
        EdgeCase{"check state 3", Line(21, "3"), 21,
                 [](app::OptionPages& p) { EXPECT_EQ(p.capture->beep.box->value(), 0); }},
        EdgeCase{"empty file", [](std::vector<std::string>& lines) { lines.clear(); }, 1,
                 [](app::OptionPages&) {}},
        EdgeCase{"file of 27 lines", [](std::vector<std::string>& lines) { lines.resize(27); }, 0,
                 [](app::OptionPages& p) {
                     EXPECT_EQ(p.capture->cboMonitors->currentIndex(), capture::kPrimaryMonitor);
                     EXPECT_EQ(p.capture->clipboard.box->value(), 0);
                     EXPECT_EQ(p.program->notifyHidden.box->value(), 1);
                 }},
        EdgeCase{"monitor choice 3", Line(28, "3"), 0,
                 [](app::OptionPages& p) {
                     // An out-of-range monitor choice falls back to the primary monitor and does
                     // not fail the load.
                     EXPECT_EQ(p.capture->cboMonitors->currentIndex(), capture::kPrimaryMonitor);
                 }},
        EdgeCase{"monitor choice 1 and a pointer state 5",
                 [](std::vector<std::string>& lines) {
                     lines[27] = "1";
                     lines[29] = "5";
                 },
                 0,
                 [](app::OptionPages& p) {
                     EXPECT_EQ(p.capture->cboMonitors->currentIndex(),
                               capture::kMonitorUnderPointer);
                     EXPECT_EQ(p.capture->pointer.box->value(), 0);
                 }}));

// Only the exact header counts, so lower case and an older version both read as foreign.
TEST_F(ConfigWindow, ForeignHeaderTakesTheHomeFolderAndIsReplacedAtClose) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    for (const char* header : {"tvr-v1.7", "TVR-V1.6"}) {
        window_->show();
        std::vector<std::string> lines = kChangedLines;
        lines[0] = header;
        Write(lines);
        ASSERT_EQ(Load().outcome, Outcome::ForeignHeader) << header;
        // A foreign file's destination is replaced by $HOME, and closing rewrites the whole file
        // as the defaults with that folder.
        EXPECT_EQ(Destination(), home);
        EXPECT_EQ(Text(pages().general->cboTecla), "F12") << "the other lines are not read";
        Close();
        EXPECT_EQ(Written(), Join(DefaultLines(home))) << header;
    }
}

// typed is what the user leaves in the width field; afterRestart is what the field shows after the
// next load.
struct TypedSizeCase {
    const char* typed;
    const char* afterRestart;
    bool message; // the box's own rule speaks as the window closes
};

std::ostream& operator<<(std::ostream& out, const TypedSizeCase& c) {
    return out << '"' << c.typed << '"';
}

class TypedSize : public ConfigWindow, public testing::WithParamInterface<TypedSizeCase> {};

// A width the file cannot hold, or one typed halfway when the window closes,
// must not lock every later start out with the configuration message.
TEST_P(TypedSize, WindowClosedWhileTypingStartsAgain) {
    // Focus goes to the width field, its text is selected and deleted, and the new text is typed.
    // The window then closes while the field is still focused.
    ASSERT_TRUE(Load().ok());
    window_->activateWindow();
    // The mouse click and keys only reach the field once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ShowPage(2);
    QLineEdit* width = pages().resize->txtLargura;
    QTest::mouseClick(width, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([width] { return width->hasFocus(); }));
    // Ctrl+A and Delete clear the default 1024 so the typed text replaces it completely.
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(width, Qt::Key_Delete);
    QTest::keyClicks(width, QString::fromLatin1(GetParam().typed));
    {
        // The catcher is scoped to Close, so only messages raised while closing are counted.
        MessageCatcher catcher;
        Close();
        EXPECT_EQ(catcher.messages().size(), GetParam().message ? 1U : 0U);
    }

    // The rewritten file must load cleanly: 40000 is written as 32767, and "12a" or an empty field
    // leaves 1024.
    OpenWindow();
    const persist::ConfigLoadResult reread = Load();
    ASSERT_TRUE(reread.ok()) << "line " << reread.failedLine << ": " << reread.reason;
    EXPECT_EQ(Text(pages().resize->txtLargura), GetParam().afterRestart);
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedSize,
                         testing::Values(TypedSizeCase{"40000", "32767", false},
                                         TypedSizeCase{"12a", "1024", true},
                                         TypedSizeCase{"", "1024", true},
                                         TypedSizeCase{"1600", "1600", false}));

// A pictures folder of a Russian or Greek desktop is written as UTF-8, and the
// next start reads it back unchanged; a Latin one keeps the code page byte
// for byte, as the program's older files have it.
TEST_F(ConfigWindow, DestinationOutsideTheCodePageSurvivesARestart) {
    struct Case {
        std::string folder;
        std::string line2; // as the file holds it
    };
    // The Cyrillic and Greek names are expected in the file as UTF-8. The Latin name is expected
    // with é as the single byte E9, not its two-byte UTF-8 form.
    for (const Case& c :
         {Case{"\u0418\u0437\u043E\u0431\u0440\u0430\u0436\u0435\u043D\u0438\u044F",
               "\u0418\u0437\u043E\u0431\u0440\u0430\u0436\u0435\u043D\u0438\u044F"},
          Case{"\u0395\u03B9\u03BA\u03CC\u03BD\u03B5\u03C2",
               "\u0395\u03B9\u03BA\u03CC\u03BD\u03B5\u03C2"},
          Case{"Imagens f\u00E9rias", "Imagens f\xE9rias"}}) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = File(c.folder);
        fs::create_directories(folder);
        ASSERT_TRUE(Load().ok());
        pages().general->txtPath->setText(QString::fromStdString(folder.string()));
        Close();
        const std::string written = Written();
        // CR LF on both sides makes the match cover the whole destination line, not a piece of it.
        EXPECT_NE(written.find("\r\n" + File(c.line2).string() + "\r\n"), std::string::npos);
        // A '?' would mean a character was lost when the name was converted.
        EXPECT_EQ(written.find('?'), std::string::npos);

        OpenWindow();
        ASSERT_TRUE(Load().ok());
        // Reading the file back must give the same folder name the user entered.
        EXPECT_EQ(Destination(), folder.string());
    }
}

// The numeric forms 0 and -1 load, and closing writes them back as False and True.
TEST_F(ConfigWindow, OptionLinesAsNumbersAreWrittenAsWords) {
    std::vector<std::string> lines = DefaultLines("/tmp");
    lines[14] = "0";
    lines[15] = "-1";
    Write(lines);
    ASSERT_TRUE(Load().ok());
    Close();
    lines[14] = "False";
    lines[15] = "True";
    EXPECT_EQ(Written(), Join(lines));
}

TEST_F(ConfigWindow, BothOptionsClearStayClear) {
    std::vector<std::string> lines = DefaultLines("/tmp");
    lines[14] = "False";
    Write(lines);
    ASSERT_TRUE(Load().ok());
    EXPECT_FALSE(pages().resize->absolute.button->isChecked());
    EXPECT_FALSE(pages().resize->relative.button->isChecked());
    Close();
    EXPECT_EQ(Written(), Join(lines));
}

// None: no entry file. Users: an entry whose Exec names another path. Own: exactly the text
// DesktopEntryText produces for this program.
enum class Entry { None, Users, Own };

struct EntryCase {
    const char* what;
    const char* state; // line 26
    bool clicked;      // the user clicks the check box before closing
    Entry before;
    bool entryAfter;
};

std::ostream& operator<<(std::ostream& out, const EntryCase& c) {
    return out << c.what;
}

class StartWithSession : public ConfigWindow, public testing::WithParamInterface<EntryCase> {};

// At close, a checked box with no entry creates the program's own entry. Clearing the box removes
// the entry only when its text is the program's own. A user's entry is never rewritten.
TEST_P(StartWithSession, EntryFollowsChangesOfTheCheckBoxAtClose) {
    const EntryCase& c = GetParam();
    const fs::path entry = window_->config().places().autostartEntry;
    const std::string own = persist::DesktopEntryText(window_->config().places().executable);
    const std::string users = "[Desktop Entry]\nType=Application\nName=T\nExec=/old/tavrel\n";
    if (c.before != Entry::None) {
        fs::create_directories(entry.parent_path());
        Put(entry, c.before == Entry::Own ? own : users);
    }
    std::vector<std::string> lines = DefaultLines("/tmp");
    lines[25] = c.state;
    Write(lines);
    ASSERT_TRUE(Load().ok());
    if (c.clicked) {
        ShowPage(3);
        ui::CheckBox* box = pages().program->startWithSession.box;
        QTest::mouseClick(box, Qt::LeftButton);
        // Clicking a checked box must clear it before the window closes.
        ASSERT_EQ(box->value(), 0);
    }

    Close();

    EXPECT_EQ(fs::exists(entry), c.entryAfter);
    if (c.entryAfter) {
        // A user's entry keeps its own text; in every other case the entry holds the program's
        // text.
        EXPECT_EQ(Contents(entry), c.before == Entry::Users ? users : own);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartWithSession,
    testing::Values(EntryCase{"checked creates the entry", "1", false, Entry::None, true},
                    EntryCase{"checked leaves another path alone", "1", false, Entry::Users, true},
                    EntryCase{"clearing removes the program's entry", "1", true, Entry::Own, false},
                    EntryCase{"clearing keeps the user's entry", "1", true, Entry::Users, true},
                    EntryCase{"a clear box keeps the user's entry", "0", false, Entry::Users, true},
                    EntryCase{"a greyed box keeps the user's entry", "2", false, Entry::Users,
                              true}));

TEST_F(ConfigWindow, ShortFileEndsStartupWithAMessageThatNamesTheLine) {
    std::vector<std::string> lines = kChangedLines;
    lines.resize(20);
    Write(lines);
    const persist::ConfigLoadResult result = Load();
    ASSERT_EQ(result.failedLine, 21);
    EXPECT_EQ(Text(pages().general->cboTecla), "F9") << "the lines before were applied";

    MessageCatcher catcher;
    // Called directly, so the test can check that the message is an error with a title and names
    // both the file path and the line.
    app::ShowConfigFailure(window_.get(), window_->languageStrings(),
                           window_->config().places().configFile, result);
    ASSERT_EQ(catcher.messages().size(), 1U);
    const auto& message = catcher.messages()[0];
    EXPECT_TRUE(message.error);
    EXPECT_FALSE(message.title.isEmpty());
    EXPECT_TRUE(message.text.contains(QString::fromStdString(File("config.ini").string())))
        << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(QStringLiteral("21"))) << message.text.toStdString();

    // A start that failed never writes the file.
    Close();
    EXPECT_EQ(Written(), Join(lines));
}

// Closing a window that never loaded the file must not overwrite it.
TEST_F(ConfigWindow, WindowThatNeverReadTheFileDoesNotReplaceIt) {
    Write(kChangedLines);
    Close();
    EXPECT_EQ(Written(), Join(kChangedLines));
}

// A full disk at shutdown keeps the former file whole and says so.
TEST_F(ConfigWindow, FailedWriteAtCloseKeepsTheFileAndReportsIt) {
    Write(kChangedLines);
    ASSERT_TRUE(Load().ok());
    pages().capture->txtNome->setText(QStringLiteral("Outro#"));

    MessageCatcher catcher;
    // A file-size limit of 100 bytes makes any larger write fail during Close.
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    small.rlim_cur = 100;
    // SIGXFSZ is ignored so that going over the limit makes the write fail instead of ending the
    // test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Close();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The failed write must leave the earlier file unchanged byte for byte, and exactly one
    // message must name config.ini.
    EXPECT_EQ(Written(), Join(kChangedLines));
    ASSERT_EQ(catcher.messages().size(), 1U);
    EXPECT_TRUE(catcher.messages()[0].text.contains(QStringLiteral("config.ini")));
}

} // namespace
} // namespace tavrel::test
