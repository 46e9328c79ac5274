/*
 * Tests the item picker against real windows. The scene creates a dialog with one child control,
 * the main window opens the picker, and FakePointer drags the picker's target onto a point. While
 * the target is dragged, a control is outlined in red or a framed top-level window in green. On
 * release, the picked rectangle is saved to the temporary folder, and the image's size and colours
 * are checked against the known windows. SetUp records the dialog's frame, client area and control
 * in screen coordinates. DeepestAt asks the server directly to find a control of another X
 * program.
 */
#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"
#include "tests/platform/x11_scene.h"
#include "tests/selection/selection_test_support.h"
#include "triggers/window_picker.h"
#include "ui/widgets/check_box.h"

#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;
using platform::Rect;

constexpr Colour kRed{0xFF, 0x00, 0x00};
constexpr Colour kGreen{0x00, 0xFF, 0x00};
constexpr Colour kDialogColour{0x30, 0x30, 0x80};
constexpr Colour kControlColour{0xE0, 0xE0, 0x40};

std::uint32_t PixelValue(Colour c) {
    // Packs a colour as 0xRRGGBB for a window background; kDialogColour gives 0x303080.
    return static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
}

class WindowPicker : public ::testing::Test {
  protected:
    void SetUp() override {
        scene_ = X11Scene::Connect(gDisplay->name());
        ASSERT_TRUE(scene_);
        pointer_ = std::make_unique<FakePointer>(scene_->connection());

        // A dialog with one control, away from the main window and picker.
        dialog_ = scene_->CreateWindow(
            {.rect = {600, 300, 300, 200}, .background = PixelValue(kDialogColour)});
        // Waits until the window manager has framed the dialog, giving the widths its frame adds
        // on each side.
        const auto extents = scene_->WaitForFrame(dialog_);
        ASSERT_TRUE(extents);
        // The fixture takes the frame's top-left to stay at the requested 600,300 and grows its
        // size by the extents; the client then starts inside it by the left and top extents.
        frame_ = {600, 300, 300 + extents->left + extents->right,
                  200 + extents->top + extents->bottom};
        client_ = {600 + extents->left, 300 + extents->top, 300, 200};
        control_ = scene_->CreateWindow({.rect = {40, 60, 120, 50},
                                         .parent = dialog_,
                                         .background = PixelValue(kControlColour)});
        // The control sits at 40,60 inside the client area, so its screen rectangle is offset from
        // client_.
        controlRect_ = {client_.x + 40, client_.y + 60, 120, 50};

        window_ = std::make_unique<app::frmMain>(platform::MakeX11Backend(),
                                                 platform::MakeX11WindowSystem());
        window_->move(10, 10);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->languageStrings().setLine(30, "Drag the target");
        window_->languageStrings().setLine(31, "Close on capture");
        window_->pages().general->txtPath->setText(QString::fromStdString(folder_.path().string()));
        window_->pages().capture->cboFormato->setCurrentText(QStringLiteral("PNG"));
        // 0 keeps the saved image at the picked size; the resize test sets 1.
        window_->pages().resize->item.box->setValue(0);
    }

    void TearDown() override {
        pointer_.reset();
        window_.reset();
        // control_ is a child of the dialog and is destroyed with it.
        scene_->Destroy(dialog_);
    }

    triggers::frmCross* Picker() { return window_->itemCapture().picker(); }

    // Opens the picker with the main window's item button, below the dialog.
    void OpenPicker() {
        QTest::mouseClick(window_->actionButtons().lblBtn[0], Qt::LeftButton);
        ASSERT_NE(Picker(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Picker()));
        // Placed away from the dialog so the picker does not lie under the points the tests aim
        // at.
        Picker()->move(650, 560);
        // The move goes through the window manager, so this waits until the frame actually lands
        // there.
        ASSERT_TRUE(
            WaitFor([&] { return Picker()->frameGeometry().topLeft() == QPoint(650, 560); }));
    }

    QPoint Target() {
        triggers::frmCross* picker = Picker();
        // The centre of the drag widget in screen coordinates, where the press must land.
        return picker->picDrag->mapToGlobal(picker->picDrag->rect().center());
    }

    // Presses the left button on the target and drags it to a point.
    void DragTargetTo(int x, int y) {
        const QPoint target = Target();
        pointer_->MoveTo(target.x(), target.y());
        // On a busy machine the window manager may not have put the picker
        // where it was asked to go yet; the press must land on the target.
        ASSERT_TRUE(WaitFor([&] { return Picker()->picDrag->underMouse(); }));
        pointer_->Press(1);
        pointer_->DragTo(target.x(), target.y(), x, y);
    }

    // True while a band of the colour runs along the rectangle's left edge,
    // just outside it or just inside.
    static bool Outlined(const Rect& rect, Colour colour) {
        // For controlRect_ the band is looked for at client_.x + 37 and client_.x + 42, half way
        // down the control.
        const Rgb screen = ReadScreen(gDisplay->name());
        const int y = rect.y + rect.height / 2;
        return PixelAt(screen, rect.x - 3, y) == colour || PixelAt(screen, rect.x + 2, y) == colour;
    }

    fs::path File(int number) {
        return folder_.path() / ("Screenshot" + std::to_string(number) + ".png");
    }

    TempFolder folder_;
    std::unique_ptr<X11Scene> scene_;
    std::unique_ptr<FakePointer> pointer_;
    std::unique_ptr<app::frmMain> window_;
    xcb_window_t dialog_ = XCB_NONE;
    xcb_window_t control_ = XCB_NONE;
    Rect frame_;
    Rect client_;
    Rect controlRect_;
};

TEST_F(WindowPicker, PicksAControlInRedOrAWindowWithItsFrameInGreen) {
    struct Case {
        const char* name;
        bool control;
    };
    int number = 0;
    for (const Case& c : {Case{"control", true}, Case{"top-level window", false}}) {
        SCOPED_TRACE(c.name);
        OpenPicker();
        EXPECT_EQ(Picker()->windowTitle(), QStringLiteral("Target"));
        EXPECT_EQ(Picker()->lblAlvo->text(), QStringLiteral("Drag the target"));
        EXPECT_EQ(Picker()->chkFechar->value(), 1);

        const Rect expected = c.control ? controlRect_ : frame_;
        const Colour colour = c.control ? kRed : kGreen;
        // This is either the control's centre, 60 and 25 into its 120 × 50 rectangle, or a client
        // point to the right of and below the control, which ends at 160,110 inside the client.
        const QPoint point = c.control ? QPoint(controlRect_.x + 60, controlRect_.y + 25)
                                       : QPoint(client_.x + 250, client_.y + 150);
        DragTargetTo(point.x(), point.y());
        // While the target is being dragged, its cursor is a bitmap.
        EXPECT_EQ(Picker()->picDrag->cursor().shape(), Qt::BitmapCursor);
        EXPECT_TRUE(WaitFor([&] { return Outlined(expected, colour); })) << "no outline";
        pointer_->Release(1);

        // With the close box at 1, the picker is gone after the pick.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(File(number)) && Picker() == nullptr; }));
        EXPECT_FALSE(Outlined(expected, colour)) << "the outline stayed";
        const Rgb image = ReadImageFile(File(number++));
        ASSERT_EQ(image.width, expected.width);
        ASSERT_EQ(image.height, expected.height);
        EXPECT_FALSE(AnyOf(image, colour)) << "the outline is in the image";
        if (c.control) {
            EXPECT_TRUE(AllOf(image, kControlColour));
        } else {
            // The frame is the window manager's; the client part is known.
            const Rect inside{client_.x - frame_.x, client_.y - frame_.y, client_.width,
                              client_.height};
            const Rgb client = Part(image, inside);
            EXPECT_EQ(PixelAt(client, 0, 0), kDialogColour);
            // 299,199 is the client's last pixel, so both corners are checked.
            EXPECT_EQ(PixelAt(client, 299, 199), kDialogColour);
            // The control's 120 × 50 area at 40,60 of the client must be all the control's colour.
            EXPECT_TRUE(AllOf(Part(client, {40, 60, 120, 50}), kControlColour));
        }
    }
}

TEST_F(WindowPicker, OutlineInsideAWindowAtTheScreenCornerIsNotInTheImage) {
    // No room outside at the corner: the band lies over the window itself.
    const Rect corner{0, 0, 200, 150};
    // Override-redirect, so the window manager neither frames nor moves it, and it stays at 0,0.
    const xcb_window_t window = scene_->CreateWindow(
        {.rect = corner, .background = PixelValue(kControlColour), .overrideRedirect = true});
    OpenPicker();
    DragTargetTo(100, 75);
    // Three pixels left of x 0 is off the screen, so the band is looked for 2 pixels inside, over
    // the window.
    EXPECT_TRUE(WaitFor([&] { return PixelAt(ReadScreen(gDisplay->name()), 2, 75) == kGreen; }));
    pointer_->Release(1);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(File(0)); }));
    const Rgb image = ReadImageFile(File(0));
    EXPECT_EQ(image.width, corner.width);
    EXPECT_EQ(image.height, corner.height);
    // If every pixel still has the window's colour, the band drawn over it was not captured.
    EXPECT_TRUE(AllOf(image, kControlColour)) << "the outline is in the image";
    // Destroyed here, since TearDown removes only the dialog.
    scene_->Destroy(window);
}

TEST_F(WindowPicker, ItemGoesThroughTheResizeWhenAsked) {
    window_->pages().resize->item.box->setValue(1); // default: 1024 × 768
    OpenPicker();
    DragTargetTo(controlRect_.x + 60, controlRect_.y + 25);
    pointer_->Release(1);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(File(0)); }));
    const Rgb image = ReadImageFile(File(0));
    EXPECT_EQ(image.width, 1024);
    // The 120 × 50 control is scaled to the default size on the resize page.
    EXPECT_EQ(image.height, 768);
}

TEST_F(WindowPicker, OutlineMovesFromOneWindowToTheNext) {
    OpenPicker();
    DragTargetTo(controlRect_.x + 60, controlRect_.y + 25);
    ASSERT_TRUE(WaitFor([&] { return Outlined(controlRect_, kRed); }));
    // From the control's centre to a point of the dialog outside the control.
    pointer_->DragTo(controlRect_.x + 60, controlRect_.y + 25, client_.x + 250, client_.y + 150);
    EXPECT_TRUE(WaitFor([&] { return Outlined(frame_, kGreen); }));
    // Only one outline is shown at a time.
    EXPECT_FALSE(Outlined(controlRect_, kRed)) << "the first outline stayed";
    pointer_->Release(1);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(File(0)); }));
}

TEST_F(WindowPicker, RightPressCancelsAndRemovesTheOutline) {
    OpenPicker();
    DragTargetTo(controlRect_.x + 60, controlRect_.y + 25);
    ASSERT_TRUE(WaitFor([&] { return Outlined(controlRect_, kRed); }));
    pointer_->Press(3);
    // The right press alone removes the outline, while the left button is still down.
    EXPECT_TRUE(WaitFor([&] { return !Outlined(controlRect_, kRed); }));
    EXPECT_FALSE(Picker()->pickDragging());
    // Moving on with the left button still held brings no outline back.
    pointer_->Release(3);
    pointer_->DragTo(controlRect_.x + 60, controlRect_.y + 25, controlRect_.x + 70,
                     controlRect_.y + 30);
    pointer_->Release(1);
    // Gives time for a late pick or outline to appear, if one were coming.
    QTest::qWait(200);
    EXPECT_FALSE(Outlined(controlRect_, kRed));
    EXPECT_TRUE(folder_.files().empty());
    ASSERT_NE(Picker(), nullptr);
    EXPECT_TRUE(Picker()->isVisible());
    EXPECT_NE(Picker()->picDrag->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(WindowPicker, ClearedCloseBoxKeepsThePickerForTheNextPick) {
    OpenPicker();
    QTest::mouseClick(Picker()->chkFechar, Qt::LeftButton);
    // Clicking the check box clears it to 0.
    ASSERT_EQ(Picker()->chkFechar->value(), 0);
    for (int number = 0; number < 2; ++number) {
        // Points 10 and 30 down in the 50-pixel-high control, so both lie inside it.
        DragTargetTo(controlRect_.x + 10, controlRect_.y + 10 + number * 20);
        ASSERT_TRUE(WaitFor([&] { return Outlined(controlRect_, kRed); }));
        pointer_->Release(1);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(File(number)); }));
        // With the box cleared, the picker stays open after each pick.
        ASSERT_NE(Picker(), nullptr);
        EXPECT_TRUE(Picker()->isVisible());
        const Rgb image = ReadImageFile(File(number));
        EXPECT_EQ(image.width, 120);
        EXPECT_TRUE(AllOf(image, kControlColour));
    }
    // Released over the picker itself, the target picks itself: a control.
    const QPoint target = Target();
    pointer_->MoveTo(target.x(), target.y());
    pointer_->Press(1);
    // One pixel of movement, so the release still lies over the drag widget.
    pointer_->MoveTo(target.x() + 1, target.y());
    pointer_->Release(1);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(File(2)); }));
    const Rgb image = ReadImageFile(File(2));
    EXPECT_EQ(image.width, Picker()->picDrag->width());
    EXPECT_EQ(image.height, Picker()->picDrag->height());

    // A new picker, once this one is closed, starts with the box set.
    Picker()->close();
    ASSERT_TRUE(WaitFor([&] { return Picker() == nullptr; }));
    OpenPicker();
    // The cleared box is not kept; the new picker starts at 1.
    EXPECT_EQ(Picker()->chkFechar->value(), 1);
}

// The window of an X application that is deepest under a point, by asking
// the server down the tree, and its rectangle with its border.
struct Found {
    // Stays XCB_NONE when the geometry or position reply fails.
    xcb_window_t window = XCB_NONE;
    Rect rect;
};
Found DeepestAt(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    Found found;
    xcb_window_t current = root;
    // Each step asks which child of current holds the point; when none does, current is the
    // deepest window, which may be the root itself.
    while (true) {
        auto* at = xcb_translate_coordinates_reply(
            c,
            xcb_translate_coordinates(c, root, current, static_cast<std::int16_t>(x),
                                      static_cast<std::int16_t>(y)),
            nullptr);
        const xcb_window_t child = at != nullptr ? at->child : XCB_NONE;
        std::free(at);
        if (child == XCB_NONE) {
            break;
        }
        current = child;
    }
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, current), nullptr);
    auto* origin = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, current, root, 0, 0), nullptr);
    if (geometry != nullptr && origin != nullptr) {
        const int border = geometry->border_width;
        // The border lies outside the origin; with border 1, origin 100,50 and width 80, the
        // rectangle starts at 99,49 and is 82 wide.
        found = {current,
                 {origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                  geometry->height + 2 * border}};
    }
    std::free(geometry);
    std::free(origin);
    return found;
}

TEST_F(WindowPicker, PicksASingleControlOfAnXApplication) {
    gDisplay->Spawn(
        {"xmessage", "-geometry", "+80+420", "-buttons", "Agree,Refuse", "A message with buttons"});
    std::string id;
    ASSERT_EQ(
        gDisplay->Run({"xdotool", "search", "--sync", "--onlyvisible", "--class", "xmessage"}, &id),
        0);
    const xcb_window_t client = static_cast<xcb_window_t>(std::stoul(id));
    // Waits for the window manager to frame the window, so its place on the screen is final.
    ASSERT_TRUE(scene_->WaitForFrame(client));
    auto* geometry = xcb_get_geometry_reply(
        scene_->connection(), xcb_get_geometry(scene_->connection(), client), nullptr);
    auto* origin = xcb_translate_coordinates_reply(
        scene_->connection(),
        xcb_translate_coordinates(scene_->connection(), client, scene_->root(), 0, 0), nullptr);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(origin, nullptr);
    const Rect message{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    std::free(geometry);
    std::free(origin);

    // The buttons sit in the bottom row; the first one near the left.
    const int x = message.x + 15;
    // 15 pixels right of the left edge and 12 above the bottom, aimed at the first button.
    const int y = message.y + message.height - 12;
    const Found button = DeepestAt(scene_->connection(), scene_->root(), x, y);
    // Proves that the point lies on a child window narrower than the message, not on the client
    // itself.
    ASSERT_NE(button.window, client) << "no control under the point";
    ASSERT_LT(button.rect.width, message.width);

    OpenPicker();
    DragTargetTo(x, y);
    // The expected outline rectangle includes the button's border, as DeepestAt computes it.
    EXPECT_TRUE(WaitFor([&] { return Outlined(button.rect, kRed); }));
    pointer_->Release(1);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(File(0)); }));
    const Rgb image = ReadImageFile(File(0));
    EXPECT_EQ(image.width, button.rect.width);
    EXPECT_EQ(image.height, button.rect.height);
    EXPECT_FALSE(AnyOf(image, kRed));
}

} // namespace
} // namespace tavrel::test
