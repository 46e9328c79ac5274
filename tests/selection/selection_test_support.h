#pragma once

#include "platform/geometry.h"
#include "tests/app/gui_test_support.h"

#include <array>
#include <cstdint>
#include <xcb/xcb.h>

namespace tavrel::test {

// The pointer and its buttons moved through XTEST, as a user's hand moves
// them: the events reach every program the way real ones do. Buttons still
// held when it goes are released.
class FakePointer {
  public:
    explicit FakePointer(xcb_connection_t* connection);
    ~FakePointer();
    FakePointer(const FakePointer&) = delete;
    FakePointer& operator=(const FakePointer&) = delete;

    void MoveTo(int x, int y);
    void Press(int button);
    void Release(int button);
    // Moves in a few steps, letting the program see each.
    void DragTo(int fromX, int fromY, int toX, int toY);

  private:
    void Send(std::uint8_t type, std::uint8_t detail, int x, int y);
    xcb_connection_t* c_;
    xcb_window_t root_;
    std::array<bool, 6> held_{};
};

using Colour = std::array<std::uint8_t, 3>;

// The colour of one pixel of a picture read with ReadScreen or ReadImageFile.
Colour PixelAt(const Rgb& picture, int x, int y);
// A rectangle of a picture as a picture of its own.
Rgb Part(const Rgb& picture, platform::Rect rect);
// True when every pixel of the picture has the colour.
bool AllOf(const Rgb& picture, Colour colour);
bool AnyOf(const Rgb& picture, Colour colour);

// The colour of one pixel of the private display's screen now.
Colour ScreenPixel(int x, int y);

} // namespace tavrel::test
