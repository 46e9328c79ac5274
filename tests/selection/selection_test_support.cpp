/*
 * Feeds pointer input to the X server through XTEST, and reads colours out of pictures stored
 * three bytes per pixel, row after row. Each FakePointer event is followed by a round trip and a
 * short Qt wait. So when a call returns, the server has delivered the event and the test process's
 * Qt widgets have had time to handle it. held_ records which of buttons 1 to 5 are down, so the
 * destructor can release them.
 */
#include "tests/selection/selection_test_support.h"

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <xcb/xtest.h>

namespace tavrel::test {

FakePointer::FakePointer(xcb_connection_t* connection)
    : c_(connection), root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {}

FakePointer::~FakePointer() {
    for (std::size_t button = 1; button < held_.size(); ++button) {
        if (held_[button]) {
            Release(static_cast<int>(button));
        }
    }
}

void FakePointer::Send(std::uint8_t type, std::uint8_t detail, int x, int y) {
    xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    // A round trip: the server has handled the event when this returns.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    // Lets the test process's Qt event loop run, since the main window and its overlay or picker
    // live there.
    QTest::qWait(20);
}

void FakePointer::MoveTo(int x, int y) {
    Send(XCB_MOTION_NOTIFY, 0, x, y);
}

void FakePointer::Press(int button) {
    held_[static_cast<std::size_t>(button)] = true;
    // Button events carry no position here; the press lands where the last MoveTo left the
    // pointer.
    Send(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button), 0, 0);
}

void FakePointer::Release(int button) {
    held_[static_cast<std::size_t>(button)] = false;
    Send(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button), 0, 0);
}

void FakePointer::DragTo(int fromX, int fromY, int toX, int toY) {
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step) {
        // Integer steps that end exactly on the target; from 10,20 to 20,35 the pointer visits
        // 12,23, then 15,27, then 17,31, then 20,35.
        MoveTo(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
    }
}

Colour PixelAt(const Rgb& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
        // Outside the picture the colour is black, {0, 0, 0}.
        return {};
    }
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    return {picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2]};
}

Rgb Part(const Rgb& picture, platform::Rect rect) {
    Rgb part;
    part.width = rect.width;
    part.height = rect.height;
    // Walks the rectangle as given, without clipping, so any part outside the picture comes out
    // black.
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const Colour c = PixelAt(picture, x, y);
            part.pixels.insert(part.pixels.end(), c.begin(), c.end());
        }
    }
    return part;
}

bool AllOf(const Rgb& picture, Colour colour) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (PixelAt(picture, x, y) != colour) {
                return false;
            }
        }
    }
    // An empty picture has no pixel of any colour, so the answer is false.
    return picture.width > 0 && picture.height > 0;
}

bool AnyOf(const Rgb& picture, Colour colour) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (PixelAt(picture, x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

Colour ScreenPixel(int x, int y) {
    return PixelAt(ReadScreen(gDisplay->name()), x, y);
}

} // namespace tavrel::test
