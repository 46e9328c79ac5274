// A resident program is seldom closed by hand: the session ends under it. No
// option changed since the start may be lost however it ends.
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/file_contents.h"
#include "tests/support/session_manager.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// The destination box of the first page, in the window's client area.
constexpr int kDestinationX = 430;
constexpr int kDestinationY = 79;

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
        fs::create_directories(destination_);
    }

    // Types the new destination into its box, as a user does, and waits
    // until the window has drawn it and stays still: the program has the
    // change, nothing more (the cursor stays in the box).
    void TypeDestination() {
        const std::string before = WindowPixels(display_->name(), program_->window());
        program_->Click(kDestinationX, kDestinationY);
        display_->Run({"xdotool", "key", "ctrl+a"});
        display_->Run({"xdotool", "type", destination_.string()});
        std::string last;
        ASSERT_TRUE(Eventually([&] {
            const std::string now = WindowPixels(display_->name(), program_->window());
            const bool settled = !now.empty() && now != before && now == last;
            last = now;
            if (!settled) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return settled;
        }));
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

} // namespace
} // namespace tavrel::test
