// A resident program is seldom closed by hand: the session ends under it. No
// option changed since the start may be lost however it ends.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/file_contents.h"
#include "tests/support/main_window_targets.h"
#include "tests/support/session_manager.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// The pixels of a window as the X server holds them.
std::string WindowPixels(const std::string& display, const std::string& window) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    std::string pixels;
    if (xcb_connection_has_error(c) == 0) {
        const auto id = static_cast<xcb_window_t>(std::stoul(window));
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
        if (geometry != nullptr) {
            auto* image = xcb_get_image_reply(c,
                                              xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0,
                                                            geometry->width, geometry->height, ~0U),
                                              nullptr);
            if (image != nullptr) {
                pixels.assign(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                              static_cast<std::size_t>(xcb_get_image_data_length(image)));
                std::free(image);
            }
            std::free(geometry);
        }
    }
    xcb_disconnect(c);
    return pixels;
}

class SessionEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = TestDisplay::Start({.windowManager = true});
        ASSERT_TRUE(display_);
        program_ = std::make_unique<ProgramUnderTest>(*display_);
        // A folder that exists, so that no rule of the box replaces it.
        destination_ = program_->home() / "Capturas novas";
        for (const char* folder : {"", "one", "two", "three", "four"}) {
            fs::create_directories(destination_ / folder);
        }
    }

    // Types the new destination into its box, as a user does, and waits
    // until the window has drawn it and stays still: the program has the
    // change, nothing more (the cursor stays in the box). The text is
    // selected first and that drawing waited for too: on a busy machine a
    // window still showing the click alone would pass for one that has the
    // typed text.
    void TypeDestination() { TypeDestination(destination_); }
    void TypeDestination(const fs::path& destination) {
        const std::string before = WindowPixels(display_->name(), program_->window());
        program_->Click(kDestinationBox.x, kDestinationBox.y);
        display_->Run({"xdotool", "key", "ctrl+a"});
        const std::string selected = DrawnOtherThan(before);
        ASSERT_FALSE(selected.empty()) << "the box did not take the click";
        display_->Run({"xdotool", "type", destination.string()});
        ASSERT_FALSE(DrawnOtherThan(selected).empty()) << "the typed text was not drawn";
    }

    // The window's pixels once they differ from `earlier` and have stayed
    // the same for a tenth of a second; empty if that never happens.
    std::string DrawnOtherThan(const std::string& earlier) {
        std::string last;
        const bool settled = Eventually([&] {
            const std::string now = WindowPixels(display_->name(), program_->window());
            const bool same = !now.empty() && now != earlier && now == last;
            last = now;
            if (!same) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return same;
        });
        return settled ? last : std::string();
    }

    std::string ConfigLine(int number) {
        const std::string text = FileContents(program_->folder() / "config.ini");
        std::size_t start = 0;
        for (int line = 1; line < number && start != std::string::npos; ++line) {
            start = text.find("\r\n", start);
            start = start == std::string::npos ? start : start + 2;
        }
        if (start == std::string::npos) {
            return {};
        }
        return text.substr(start, text.find("\r\n", start) - start);
    }

    // An installed copy keeps its options in the user's configuration
    // folder; a regular file standing where that folder should be makes
    // every write fail, whoever runs the test (root included).
    void MakeOptionsUnwritable() {
        std::ofstream(program_->folder() / "installed-copy").put('\n');
        fs::remove_all(program_->home() / ".config");
        std::ofstream(program_->home() / ".config").put('\n');
        program_->KeepErrors();
    }
    void MakeOptionsWritableAgain() {
        fs::remove(program_->home() / ".config");
        fs::create_directories(program_->home() / ".config");
    }
    fs::path UserConfigFile() const {
        return program_->home() / ".config" / "tavrel-screenshot" / "config.ini";
    }
    std::string CannotWrite() const { return "Cannot write \"" + UserConfigFile().string() + "\""; }

    // How often the program has printed text on standard error.
    int TimesPrinted(const std::string& text) const {
        const std::string errors = FileContents(program_->errors());
        int times = 0;
        for (auto at = errors.find(text); at != std::string::npos;
             at = errors.find(text, at + text.size())) {
            ++times;
        }
        return times;
    }

    std::string Title() {
        return program_->Query({"xdotool", "getwindowname", program_->window()}).value_or("");
    }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<ProgramUnderTest> program_;
    fs::path destination_;
};

TEST_F(SessionEnd, LostDisplayKeepsTheOptionJustTyped) {
    ASSERT_TRUE(program_->Start());
    TypeDestination();
    display_->EndServer();

    int status = -1;
    ASSERT_TRUE(program_->Exited(&status, 10000));
    EXPECT_EQ(ConfigLine(2), destination_.string());
}

TEST_F(SessionEnd, LogOutThroughTheSessionManagerKeepsTheOptions) {
    auto manager = TestSessionManager::Start();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(program_->Start({manager->environment()}));
    ASSERT_TRUE(manager->WaitForClient(10000)) << "the program did not register";
    TypeDestination();

    ASSERT_TRUE(manager->SaveForLogout(10000));
    EXPECT_EQ(ConfigLine(2), destination_.string()) << "not written when asked to save";

    manager->Die();
    int status = -1;
    ASSERT_TRUE(program_->Exited(&status, 10000));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ConfigLine(2), destination_.string());
}

// An end the session asks for never waits for a click, not even when the
// options cannot be written: the failure goes to standard error (the
// session's log). A later request ends the program also while a message box
// of the user's own close waits.
struct UnwritableEndCase {
    const char* name;
    bool userClosesFirst;
};

void PrintTo(const UnwritableEndCase& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableEnd : public SessionEnd, public ::testing::WithParamInterface<UnwritableEndCase> {};

TEST_P(UnwritableEnd, SignalEndsTheProgramAtOnceTellingTheFailure) {
    MakeOptionsUnwritable();
    ASSERT_TRUE(program_->Start());
    if (GetParam().userClosesFirst) {
        display_->Run({"xdotool", "windowactivate", "--sync", program_->window(), "key", "alt+F4"});
        // The user asked: the failure is told in a box, which waits.
        ASSERT_TRUE(Eventually([&] {
            const auto boxes = program_->Query(
                {"xdotool", "search", "--onlyvisible", "--name", "^Tavrel Screenshot$"});
            return boxes && !boxes->empty();
        }));
    }
    ASSERT_EQ(::kill(program_->pid(), SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(program_->Exited(&status, 10000)) << "still waiting after SIGTERM";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TimesPrinted("tavrel-screenshot: the options were not saved: " + CannotWrite()), 1)
        << FileContents(program_->errors());
}

INSTANTIATE_TEST_SUITE_P(Ends, UnwritableEnd,
                         ::testing::Values(UnwritableEndCase{"Signal", false},
                                           UnwritableEndCase{"SignalDuringTheUsersClose", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Options that cannot be written are told once, on standard error and in the
// window's status line, not at every change that fails again; once a write
// has worked, the next failure is news again. The session manager's save
// writes at once, so that each change below has met the folder as it was.
TEST_F(SessionEnd, AFailedWriteIsToldOnceUntilAWriteWorks) {
    const std::string told = "tavrel-screenshot: cannot save the options: " + CannotWrite();
    auto manager = TestSessionManager::Start();
    ASSERT_TRUE(manager);
    MakeOptionsUnwritable();
    ASSERT_TRUE(program_->Start({manager->environment()}));
    ASSERT_TRUE(manager->WaitForClient(10000)) << "the program did not register";

    TypeDestination(destination_ / "one");
    manager->SaveForLogout(10000);
    EXPECT_EQ(TimesPrinted(told), 1);
    EXPECT_EQ(Title(), "Tavrel Screenshot - " + CannotWrite() + ": Not a directory\n");

    TypeDestination(destination_ / "two");
    manager->SaveForLogout(10000);
    EXPECT_EQ(TimesPrinted(told), 1) << "told again while still failing";

    MakeOptionsWritableAgain();
    TypeDestination(destination_ / "three");
    ASSERT_TRUE(manager->SaveForLogout(10000));
    EXPECT_NE(FileContents(UserConfigFile()).find((destination_ / "three").string()),
              std::string::npos);

    MakeOptionsUnwritable();
    TypeDestination(destination_ / "four");
    manager->SaveForLogout(10000);
    EXPECT_EQ(TimesPrinted(told), 2) << "a new failure after a write that worked";
}

// A configuration the user made read-only is the user's choice: it is never
// replaced, and the user is told so once, on standard error and in the
// window's status line, not at every change.
TEST_F(SessionEnd, AReadOnlyConfigurationIsKeptAndThatIsToldOnce) {
    auto manager = TestSessionManager::Start();
    ASSERT_TRUE(manager);
    const fs::path config = program_->folder() / "config.ini";
    capture::Settings settings;
    settings.outputDir = program_->home().string();
    settings.language = "Portugues";
    ASSERT_TRUE(persist::SaveConfigFile(config, settings).ok());
    fs::permissions(config, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string kept = FileContents(config);
    program_->KeepErrors();
    ASSERT_TRUE(program_->Start({manager->environment()}));
    ASSERT_TRUE(manager->WaitForClient(10000)) << "the program did not register";

    const std::string told = config.string() + " is read-only";
    TypeDestination(destination_ / "one");
    manager->SaveForLogout(10000);
    EXPECT_EQ(TimesPrinted(told), 1) << FileContents(program_->errors());
    EXPECT_EQ(Title(), "Tavrel Screenshot - " + told + ": the options are not saved in it\n");

    TypeDestination(destination_ / "two");
    manager->SaveForLogout(10000);
    EXPECT_EQ(TimesPrinted(told), 1) << "told again at the next change";
    EXPECT_EQ(FileContents(config), kept);
    EXPECT_EQ(fs::status(config).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Whether the process has its own handler for SIGTERM, as /proc tells.
bool CatchesTerm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (SIGTERM - 1) & 1U) != 0;
        }
    }
    return false;
}

// Log-out may come while the program is still starting (it starts with the
// session). From the moment the program catches SIGTERM, the signal ends it at
// any point of its start as at any later one: status 0, and the user's
// options still in the file, written back unchanged or not written at all.
TEST(SessionEndDuringStart, EndsAtEveryMomentOfTheStart) {
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    // From the first instruction that catches the signal to well after the
    // window is up: the window is built, the file read, the window shown.
    for (const int delayMs : {0, 1, 2, 4, 7, 10, 15, 20, 30, 40, 50, 60, 80, 100, 150, 250, 400}) {
        SCOPED_TRACE("SIGTERM " + std::to_string(delayMs) + " ms after it is caught");
        ProgramUnderTest program(*display);
        capture::Settings settings;
        settings.outputDir = (program.home() / "Capturas").string();
        settings.language = "Portugues";
        settings.theme = "Dark";
        fs::create_directories(settings.outputDir);
        const fs::path config = program.folder() / "config.ini";
        ASSERT_TRUE(persist::SaveConfigFile(config, settings).ok());
        const std::string options = FileContents(config);

        ASSERT_TRUE(program.Start({}, false));
        // Looked at every 200 µs: the delay below counts from the moment the
        // handler is in place.
        ASSERT_TRUE(
            Eventually([&] { return CatchesTerm(program.pid()); }, 20000,
                       [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);

        int status = -1;
        ASSERT_TRUE(program.Exited(&status, 15000)) << "still running";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(FileContents(config), options);
    }
}

} // namespace
} // namespace tavrel::test
