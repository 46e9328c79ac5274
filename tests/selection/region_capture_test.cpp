/*
 * Drives a whole region capture on the private display with real X input. A full-screen cover
 * window is painted with one pattern, and the capture is started. The cover is then repainted with
 * a second pattern, and the tests check that the overlay keeps showing the first. SetUp works in a
 * set order: it makes the cover, shows and exposes the main window, raises the cover above it, and
 * only then sets the output folder, format and resize box. Each test drags, cancels or clicks with
 * FakePointer, then checks the saved files, the overlay pointer and the main window's visibility.
 */
#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"
#include "tests/platform/x11_scene.h"
#include "tests/selection/selection_test_support.h"
#include "triggers/region_overlay.h"

#include <QApplication>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// The tests look for this colour on the screen while dragging and must not find it in the saved
// images; neither pattern ever produces it.
constexpr Colour kOutlineRed{0xFF, 0x00, 0x00};

// Tells every pixel of the screen apart; never the outline's red.
std::uint32_t PatternA(int x, int y) {
    // Red is x's low byte and green is y's low byte; blue is 0x40 plus sixteen times x's high bits
    // plus y's high bits. For example, (5,7) gives 0x050740, read back as {5,7,0x40}. On the 1023
    // × 767 screen, blue stays between 0x40 and 0x72, so it is never zero.
    return static_cast<std::uint32_t>((x & 0xff) << 16 | (y & 0xff) << 8 |
                                      (0x40 + ((x >> 8) << 4) + (y >> 8)));
}
std::uint32_t PatternB(int x, int y) {
    // This is the bitwise complement within 24 bits, so every pixel differs from pattern A; its
    // blue stays between 0x8D and 0xBF, so it is never red either.
    return ~PatternA(x, y) & 0xffffff;
}

class RegionCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        scene_ = X11Scene::Connect(gDisplay->name());
        ASSERT_TRUE(scene_);
        // Patterns are written as 24-bit values and screen reads are compared byte for byte, so
        // any other depth stops the test.
        ASSERT_EQ(scene_->depth(), 24);
        pointer_ = std::make_unique<FakePointer>(scene_->connection());
        // First: waiting for its frame also waits until the window manager
        // handles windows, so the main window's map request is not lost.
        cover_ = scene_->CreateWindow({.rect = {0, 0, 400, 300}});
        ASSERT_TRUE(scene_->WaitForFrame(cover_));

        QApplication::setCursorFlashTime(0); // a blinking caret would change the screen
        window_ = std::make_unique<app::frmMain>(platform::MakeX11Backend(),
                                                 platform::MakeX11WindowSystem());
        window_->move(40, 40);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // Runs after the main window is exposed, so the cover ends up above it and every screen
        // read sees only the painted pattern.
        ASSERT_NO_FATAL_FAILURE(CoverScreen());
        auto& texts = window_->languageStrings();
        texts.setLine(77, "saving");
        texts.setLine(78, "idle");
        // Screenshots go to the fixture's temporary folder, where tests find them by name or check
        // that nothing was written.
        window_->pages().general->txtPath->setText(QString::fromStdString(folder_.path().string()));
        window_->pages().capture->cboFormato->setCurrentText(QStringLiteral("PNG"));
        // 0 keeps the saved image at the dragged size; the resize test sets 1 and expects 1024 ×
        // 768.
        window_->pages().resize->region.box->setValue(0);
    }

    void TearDown() override {
        // The pointer goes first, so its destructor releases any held button while the window and
        // the scene still exist.
        pointer_.reset();
        window_.reset();
        if (cover_ != XCB_NONE) {
            scene_->Destroy(cover_);
        }
    }

    // The cover window full-screen and active: above the main window and
    // every window of the window manager's normal layer.
    void CoverScreen() {
        SendState(cover_, "_NET_WM_STATE", 1, "_NET_WM_STATE_FULLSCREEN");
        SendState(cover_, "_NET_ACTIVE_WINDOW", 1, nullptr);
        ASSERT_TRUE(scene_->WaitForActive(cover_));
        xcb_connection_t* c = scene_->connection();
        // The window manager answers in its own time, so this polls until the cover reaches the
        // display's full 1023 × 767; a failed reply counts as not yet.
        ASSERT_TRUE(WaitFor([&] {
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, cover_), nullptr);
            const bool full =
                geometry != nullptr && geometry->width == 1023 && geometry->height == 767;
            std::free(geometry);
            return full;
        }));
    }

    // A request to the window manager about a window (EWMH client message).
    void SendState(xcb_window_t window, const char* type, std::uint32_t first, const char* second) {
        xcb_connection_t* c = scene_->connection();
        const auto atom = [c](const char* name) {
            auto* reply = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr);
            const xcb_atom_t value = reply != nullptr ? reply->atom : XCB_NONE;
            std::free(reply);
            return value;
        };
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(type);
        // For _NET_WM_STATE the value 1 means add the state; the second word names that state, or
        // stays XCB_NONE when there is none.
        message.data.data32[0] = first;
        message.data.data32[1] = second != nullptr ? atom(second) : XCB_NONE;
        message.data.data32[3] = 1; // from an application
        // Sent to the root with the substructure masks, where the window manager listens for such
        // requests; the sync pushes the event out before the caller starts waiting.
        xcb_send_event(c, 0, scene_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        scene_->Sync();
    }

    triggers::frmRect* Overlay() { return window_->regionCapture().overlay(); }

    // Paints pattern A, starts a region capture and waits until the overlay
    // covers the screen with the frozen picture, although the covered window
    // has changed to pattern B since.
    void StartAndChangeTheScreen(bool fromButton) {
        scene_->Paint(cover_, {0, 0, 1023, 767}, PatternA);
        // The screen as it is before the capture starts; the overlay must show exactly this.
        frozen_ = ReadScreen(gDisplay->name());
        ASSERT_EQ(PixelAt(frozen_, 5, 7), (Colour{5, 7, 0x40}));
        if (fromButton) {
            QTest::mouseClick(window_->actionButtons().lblBtn[1], Qt::LeftButton);
        } else {
            window_->StartRegionCapture();
        }
        ASSERT_NE(Overlay(), nullptr);
        // After this repaint, a live view would show pattern B, so equality with the frozen read
        // proves the overlay holds the earlier picture.
        scene_->Paint(cover_, {0, 0, 1023, 767}, PatternB);
        ASSERT_TRUE(WaitFor([&] { return ReadScreen(gDisplay->name()).pixels == frozen_.pixels; }))
            << "the overlay does not show the frozen screen pixel for pixel";
    }

    TempFolder folder_;
    std::unique_ptr<X11Scene> scene_;
    std::unique_ptr<FakePointer> pointer_;
    std::unique_ptr<app::frmMain> window_;
    xcb_window_t cover_ = XCB_NONE;
    Rgb frozen_;
};

TEST_F(RegionCapture, DragWritesTheFrozenPixelsOfTheRectangle) {
    struct Case {
        platform::Point from;
        platform::Point to;
        platform::Rect expected;
    };
    // Each rectangle is x, y, width, height, and the size is the plain difference of the end
    // points. For example, 700 to 300 gives width 400 and 600 to 101 gives height 499. The last
    // case is a column one pixel wide.
    const Case cases[] = {
        {{10, 20}, {20, 35}, {10, 20, 10, 15}},
        {{20, 35}, {10, 20}, {10, 20, 10, 15}}, // the other way round
        {{700, 600}, {300, 101}, {300, 101, 400, 499}},
        {{1000, 5}, {1001, 760}, {1000, 5, 1, 755}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.from.x << "," << c.from.y << " to "
                                        << c.to.x << "," << c.to.y);
        // Only the first case starts from the main window's button; the others call
        // StartRegionCapture directly.
        StartAndChangeTheScreen(number == 0);
        pointer_->MoveTo(c.from.x, c.from.y);
        pointer_->Press(1);
        pointer_->DragTo(c.from.x, c.from.y, c.to.x, c.to.y);
        // The outline is checked at the rectangle's left edge, half way down; for the first case
        // that is x 10, y 20 + 15 / 2 = 27.
        const int middleY = c.expected.y + c.expected.height / 2;
        EXPECT_TRUE(WaitFor([&] { return ScreenPixel(c.expected.x, middleY) == kOutlineRed; }))
            << "no outline while dragging";
        pointer_->Release(1);

        const fs::path file = folder_.path() / ("Screenshot" + std::to_string(number++) + ".png");
        ASSERT_TRUE(WaitFor([&] { return fs::exists(file) && Overlay() == nullptr; }));
        const Rgb image = ReadImageFile(file);
        EXPECT_EQ(image.width, c.expected.width);
        EXPECT_EQ(image.height, c.expected.height);
        // The image is compared with the frozen read, not with pattern B, so it must come from the
        // frozen picture.
        EXPECT_TRUE(image.pixels == Part(frozen_, c.expected).pixels)
            << "not the frozen pixels of the rectangle";
        // Neither pattern contains this red, so any red pixel means the outline was saved with the
        // image.
        EXPECT_FALSE(AnyOf(image, kOutlineRed));
    }
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(RegionCapture, RegionGoesThroughTheResizeWhenAsked) {
    window_->pages().resize->region.box->setValue(1); // default: 1024 × 768
    StartAndChangeTheScreen(false);
    pointer_->MoveTo(100, 100);
    pointer_->Press(1);
    pointer_->DragTo(100, 100, 130, 120);
    pointer_->Release(1);
    const fs::path file = folder_.path() / "Screenshot0.png";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(file); }));
    const Rgb image = ReadImageFile(file);
    // The 30 × 20 drag is scaled to the default size set on the resize page.
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 768);
}

TEST_F(RegionCapture, AnotherButtonCancelsAndShowsTheMainWindow) {
    struct Case {
        const char* name;
        bool dragFirst;
        int button;
    };
    for (const Case& c :
         {Case{"right click", false, 3}, Case{"right press while dragging", true, 3},
          Case{"middle click", false, 2}}) {
        SCOPED_TRACE(c.name);
        // Hiding it first means that seeing it visible afterwards shows the cancel brought it
        // back.
        window_->hide(); // as in the notification area
        StartAndChangeTheScreen(false);
        pointer_->MoveTo(200, 200);
        if (c.dragFirst) {
            pointer_->Press(1);
            pointer_->DragTo(200, 200, 300, 260);
        }
        pointer_->Press(c.button);
        // The overlay must go on the press itself, before any release.
        EXPECT_TRUE(WaitFor([&] { return Overlay() == nullptr && window_->isVisible(); }));
        pointer_->Release(c.button);
        if (c.dragFirst) {
            pointer_->Release(1);
        }
        QTest::qWait(100);
        EXPECT_TRUE(folder_.files().empty());
        // With the overlay gone, the cover's pattern B shows through, so the screen no longer
        // equals the frozen read.
        EXPECT_TRUE(ReadScreen(gDisplay->name()).pixels != frozen_.pixels)
            << "the overlay is still on the screen";
    }
}

TEST_F(RegionCapture, ClickWithoutMovementSavesNothingAndLeavesTheWindowAsItWas) {
    window_->hide();
    StartAndChangeTheScreen(false);
    pointer_->MoveTo(300, 300);
    pointer_->Press(1);
    // Press and release at one point make a zero-size rectangle.
    pointer_->Release(1);
    EXPECT_TRUE(WaitFor([&] { return Overlay() == nullptr; }));
    QTest::qWait(100);
    EXPECT_TRUE(folder_.files().empty());
    EXPECT_FALSE(window_->isVisible());
    // The title has not changed to the one built from the "idle" text set in SetUp.
    EXPECT_NE(window_->windowTitle(), QStringLiteral("Tavrel Screenshot - idle"));
}

} // namespace
} // namespace tavrel::test
