#pragma once

#include "platform/screen_outline.h"
#include "platform/x11/xcb_handles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace tavrel::platform::x11 {

// The outline as four thin override-redirect windows on a connection of its
// own. Windows rather than lines drawn into the target: they show under a
// compositing window manager too, over the window manager's decorations, and
// leave nothing behind when they go. An empty input shape lets the pointer
// through them, so the window under the pointer is never the outline.
class X11ScreenOutline final : public ScreenOutline {
  public:
    // Null when the display cannot be reached or lacks the SHAPE extension.
    static std::unique_ptr<X11ScreenOutline> Connect(const std::string& name);
    ~X11ScreenOutline() override;
    X11ScreenOutline(const X11ScreenOutline&) = delete;
    X11ScreenOutline& operator=(const X11ScreenOutline&) = delete;

    bool Show(Rect rect, OutlineColour colour, int width) override;
    void Hide() override;
    bool shown() const override { return shown_; }

  private:
    X11ScreenOutline() = default;
    bool CreateBands();
    std::optional<std::uint32_t> PixelOf(OutlineColour colour);
    std::optional<Rect> ScreenRect();
    bool Sync();
    void DropQueuedEvents();

    ConnectionPtr connection_; // first member: closed last
    xcb_connection_t* c_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    std::array<xcb_window_t, 4> bands_{};
    std::array<bool, 4> mapped_{};
    std::optional<OutlineColour> colour_;
    // Colours taken from the default colormap, given back at the end.
    std::vector<std::pair<OutlineColour, std::uint32_t>> allocated_;
    bool shown_ = false;
};

} // namespace tavrel::platform::x11

namespace tavrel::platform {

// An outline on the display named by DISPLAY (or the given name). Null when
// the display cannot be reached or cannot show a band that lets the pointer
// through.
std::unique_ptr<ScreenOutline> ConnectScreenOutline(const std::string& name = {});

} // namespace tavrel::platform
