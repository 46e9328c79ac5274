// The window picker's colour for a whole window: green for a window of its
// own, red for a dialog that another window owns (WM_TRANSIENT_FOR), as for a
// control. Either way the capture is the whole window with its frame.
#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"
#include "tests/platform/x11_scene.h"
#include "tests/selection/selection_test_support.h"
#include "triggers/window_picker.h"

#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;
using platform::Rect;

// The outline colours the picker is expected to draw: red for a dialog that has an owner, green
// for a window of its own.
constexpr Colour kRed{0xFF, 0x00, 0x00};
constexpr Colour kGreen{0x00, 0xFF, 0x00};

// One parameter of the suite: whether the dialog gets an owner, and the outline colour that should
// follow from that.
struct OwnerCase {
    const char* name;
    bool owned;
    Colour outline;
};

// Lets gtest print the case name for a parameter instead of its raw bytes.
void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.name;
}

class PickedWholeWindow : public ::testing::TestWithParam<OwnerCase> {
  protected:
    // The owner window is created first and framed by the window manager before the main window is
    // shown, and captures are sent to the test's folder as PNG.
    void SetUp() override {
        scene_ = X11Scene::Connect(gDisplay->name());
        ASSERT_TRUE(scene_);
        pointer_ = std::make_unique<FakePointer>(scene_->connection());
        owner_ = scene_->CreateWindow({.rect = {600, 40, 200, 120}, .background = 0x606060});
        ASSERT_TRUE(scene_->WaitForFrame(owner_));
        window_ = std::make_unique<app::frmMain>(platform::MakeX11Backend(),
                                                 platform::MakeX11WindowSystem());
        window_->move(10, 10);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->pages().general->txtPath->setText(QString::fromStdString(folder_.path().string()));
        window_->pages().capture->cboFormato->setCurrentText(QStringLiteral("PNG"));
        window_->pages().resize->item.box->setValue(0);
    }

    void TearDown() override {
        // The pointer and the main window go before the X windows, and the dialog is destroyed
        // only if the test created one.
        pointer_.reset();
        window_.reset();
        if (dialog_ != XCB_NONE) {
            scene_->Destroy(dialog_);
        }
        scene_->Destroy(owner_);
    }

    // The frame the window manager put around a window, in root coordinates.
    Rect FrameOf(xcb_window_t client) {
        xcb_connection_t* c = scene_->connection();
        const xcb_window_t frame = scene_->TopAncestor(client);
        // The frame is the top ancestor, whose parent is the root, so its position is in root
        // coordinates, and the border is added on both sides. If the request fails, a default Rect
        // is returned.
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr);
        Rect rect;
        if (geometry != nullptr) {
            rect = {geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                    geometry->height + 2 * geometry->border_width};
        }
        // An xcb reply is allocated with malloc and must be released with free; freeing null does
        // nothing.
        std::free(geometry);
        return rect;
    }

    // True while a band of the colour runs along the rectangle's left edge,
    // just outside it or just inside.
    static bool Outlined(const Rect& rect, Colour colour) {
        const Rgb screen = ReadScreen(gDisplay->name());
        // Two pixels at mid height are tried: 3 to the left of the edge for a band outside, and 2
        // to the right for a band inside, as at the screen's edge.
        const int y = rect.y + rect.height / 2;
        return PixelAt(screen, rect.x - 3, y) == colour || PixelAt(screen, rect.x + 2, y) == colour;
    }

    TempFolder folder_;
    std::unique_ptr<X11Scene> scene_;
    std::unique_ptr<FakePointer> pointer_;
    std::unique_ptr<app::frmMain> window_;
    xcb_window_t owner_ = XCB_NONE;
    xcb_window_t dialog_ = XCB_NONE;
};

TEST_P(PickedWholeWindow, IsOutlinedInTheColourOfItsOwnership) {
    const OwnerCase& c = GetParam();
    // The dialog has an owner through transientFor only in the owned case.
    dialog_ = scene_->CreateWindow({.rect = {600, 300, 300, 200},
                                    .background = 0x303080,
                                    .transientFor = c.owned ? owner_ : xcb_window_t{XCB_NONE}});
    ASSERT_TRUE(scene_->WaitForFrame(dialog_));
    const Rect frame = FrameOf(dialog_);
    // A frame wider than the client's 300 pixels shows that the window manager has added a frame.
    ASSERT_GT(frame.width, 300);

    // The first action button starts an item capture, which shows the picker.
    QTest::mouseClick(window_->actionButtons().lblBtn[0], Qt::LeftButton);
    triggers::frmCross* picker = window_->itemCapture().picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    // Below the dialog, clear of it and of its outline.
    picker->move(650, 580);
    ASSERT_TRUE(WaitFor([&] { return picker->frameGeometry().topLeft() == QPoint(650, 580); }));
    // The drag starts from the centre of the drag handle, in screen coordinates.
    const QPoint target = picker->picDrag->mapToGlobal(picker->picDrag->rect().center());
    pointer_->MoveTo(target.x(), target.y());
    // The window manager may still be moving the picker there.
    ASSERT_TRUE(WaitFor([&] { return picker->picDrag->underMouse(); }));
    pointer_->Press(1);
    // Dragging to the middle of the frame brings the pointer over the dialog.
    pointer_->DragTo(target.x(), target.y(), frame.x + frame.width / 2, frame.y + frame.height / 2);

    // The outline must show while the button is still held; releasing the button takes the
    // capture.
    EXPECT_TRUE(WaitFor([&] { return Outlined(frame, c.outline); }))
        << "no outline in the expected colour";
    pointer_->Release(1);
    const fs::path file = folder_.path() / "Screenshot0.png";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(file); }));
    const Rgb image = ReadImageFile(file);
    // In both cases the saved picture must be the whole frame, not just the client area.
    EXPECT_EQ(image.width, frame.width);
    EXPECT_EQ(image.height, frame.height);
}

INSTANTIATE_TEST_SUITE_P(Picker, PickedWholeWindow,
                         ::testing::Values(OwnerCase{"WindowOfItsOwn", false, kGreen},
                                           OwnerCase{"DialogOfAnotherWindow", true, kRed}),
                         [](const ::testing::TestParamInfo<OwnerCase>& tested) {
                             // Each case name becomes a test name, so it must be a valid
                             // identifier.
                             return tested.param.name;
                         });

} // namespace
} // namespace tavrel::test
