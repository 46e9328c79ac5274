// An item capture on a display that hands the pixels over later, as one does
// that must ask another process for them: the capture goes on when they come.
#include "capture/capture_saver.h"
#include "persist/language_strings.h"
#include "platform/fake_display.h"
#include "platform/x11/x11_window_system.h"
#include "tests/saving/saver_fixture.h"
#include "triggers/item_capture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace tavrel::test {
namespace {

using capture::Folder;
using platform::FakeDisplay;

// The window's outer frame; the saved picture must have exactly its size and corner.
constexpr platform::WindowId kWindow = 10;
constexpr platform::Rect kFrame{100, 50, 64, 48};

// Runs twice: once with the ItemCapture alive when the pixels come, once destroyed before the
// display answers.
TEST(ItemCaptureAnsweredLater, SavesTheWindowOnceReadAndNothingAfterItsOwnerWent) {
    const struct {
        const char* what;
        bool ownerGoesFirst;
        std::vector<std::string> files;
    } cases[] = {
        {"owner stays", false, {"Screenshot0.png"}},
        {"owner goes before the answer", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisplay display;
        // The client area lies inside the outer frame, so a picture of the client alone would fail
        // the size checks.
        display.AddWindow(kWindow, {.outer = kFrame, .client = {104, 76, 56, 18}});
        // Holds every read until AnswerReads is called.
        display.AnswerLater(true);
        Folder folder;
        capture::RecordingContext context;
        context.values.outputDir = folder.path.string();
        context.values.format = "PNG";
        capture::CaptureSaver saver(context, "/nonexistent/beep.wav");
        const persist::LanguageStrings texts;
        const auto windowSystem = platform::MakeX11WindowSystem();
        // The callback hands each finished picture and its resize flag to the saver.
        auto item = std::make_unique<triggers::ItemCapture>(
            display, *windowSystem, nullptr, context, texts,
            [&](capture::CapturedPicturePtr picture, bool resize) {
                saver.SaveCapture(std::move(picture), resize,
                                  capture::InterpolationMode::HighQualityBilinear);
            });

        // Only asks for the pixels; the file can appear only after the answer.
        item->CaptureWindow(kWindow);
        EXPECT_TRUE(folder.files().empty()) << "saved before the pixels came";
        if (c.ownerGoesFirst) {
            item.reset();
        }
        // The one pending read is answered even when its owner is gone. In that case the answer
        // must write nothing.
        EXPECT_EQ(display.AnswerReads(), 1u);
        ASSERT_EQ(folder.files(), c.files);
        if (c.files.empty()) {
            continue;
        }
        const QImage image(QString::fromStdString((folder.path / c.files[0]).string()));
        EXPECT_EQ(image.width(), kFrame.width);
        EXPECT_EQ(image.height(), kFrame.height);
        // Alpha is masked off, and PositionOf maps the fake display's pixel back to a screen
        // point. The top-left pixel must be the frame's corner, not the client's.
        const std::uint32_t pixel = image.pixel(0, 0) & 0xFFFFFFu;
        EXPECT_EQ(FakeDisplay::PositionOf(pixel), (platform::Point{kFrame.x, kFrame.y}));
    }
}

} // namespace
} // namespace tavrel::test
