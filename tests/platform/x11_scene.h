#pragma once

#include "platform/geometry.h"
#include "platform/x11/xcb_handles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

namespace tavrel::test {

// A test's own connection to its private display, to set up what the code
// under test then looks at: windows, painted pixels, colours, the pointer.
class X11Scene {
  public:
    struct WindowOptions {
        platform::Rect rect;            // relative to the parent
        xcb_window_t parent = XCB_NONE; // the root when none
        std::uint32_t background = 0;   // a pixel value of the screen's visual
        int border = 0;
        bool overrideRedirect = false; // the window manager leaves it alone
        xcb_window_t transientFor = XCB_NONE;
    };
    struct FrameExtents {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };
    struct Rgb16 {
        std::uint16_t red = 0;
        std::uint16_t green = 0;
        std::uint16_t blue = 0;
    };

    // Null when the display cannot be reached.
    static std::unique_ptr<X11Scene> Connect(const std::string& display);
    ~X11Scene();
    X11Scene(const X11Scene&) = delete;
    X11Scene& operator=(const X11Scene&) = delete;

    xcb_connection_t* connection() const { return connection_.get(); }
    xcb_window_t root() const { return screen_->root; }
    int depth() const { return screen_->root_depth; }
    std::uint32_t blackPixel() const { return screen_->black_pixel; }

    // Creates and maps a window; a top-level one asks for its position
    // (USPosition), so a window manager puts the frame's corner there.
    xcb_window_t CreateWindow(const WindowOptions& options);
    void Destroy(xcb_window_t window);
    // Writes raw pixel values, in the screen's own format, into a rectangle
    // of the window (root included); `value` gets window coordinates.
    void Paint(xcb_window_t window, platform::Rect rect,
               const std::function<std::uint32_t(int x, int y)>& value);
    // Returns once the server has handled everything sent before.
    void Sync();

    // Waits until a window manager has framed the window and published its
    // frame extents.
    std::optional<FrameExtents> WaitForFrame(xcb_window_t window);
    bool WaitForActive(xcb_window_t window);
    // The window's parent that is a child of the root (the frame).
    xcb_window_t TopAncestor(xcb_window_t window);
    void WarpPointer(int x, int y);

    std::uint32_t AllocColor(Rgb16 colour);
    std::vector<Rgb16> QueryColors(int count);

    // Every X resource (windows, segments, pixmaps, …) that the clients of a
    // process hold, counted through the X-Resource extension.
    long long ResourcesOfProcess(pid_t pid);

  private:
    X11Scene() = default;
    xcb_atom_t Atom(const char* name);

    platform::x11::ConnectionPtr connection_;
    const xcb_screen_t* screen_ = nullptr;
    xcb_gcontext_t gc_ = XCB_NONE;
};

} // namespace tavrel::test
