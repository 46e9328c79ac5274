#pragma once

#include "platform/display.h"
#include "platform/x11/shm_pool.h"
#include "platform/x11/xcb_handles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace tavrel::platform::x11 {

struct X11Options {
    // Read pixels through MIT-SHM when the server offers it; plain GetImage
    // otherwise (or when the server cannot attach our memory).
    bool useSharedMemory = true;
    // Released segments kept for the next grabs. Two covers a frozen screen
    // held by the region overlay while the region itself is grabbed.
    std::size_t keptSegments = 2;
};

// Every key is watched, each press heard when it happens; the clipboard
// answers any program that owns it, shown or not.
inline constexpr Abilities kX11Abilities{.readsScreen = true,
                                         .tracksPointer = true,
                                         .listsWindows = false,
                                         .knowsActiveWindow = true,
                                         .copiesPointer = false,
                                         .monitorsInDevicePixels = true,
                                         .clipboardWhileHidden = true,
                                         .pressAndReleaseApart = true,
                                         .keys = KeyAccess::Watched};

// The display services over one xcb connection of our own. Every request
// either has a reply or is checked, so a vanished window ends in an empty
// result and an X error never reaches an error handler.
class X11Display final : public Display {
  public:
    // Null when the display cannot be reached.
    static std::unique_ptr<X11Display> Connect(const std::string& name,
                                               const X11Options& options = {});
    ~X11Display() override;
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    Abilities abilities() const override { return kX11Abilities; }
    WindowId root() const override { return root_; }
    Rect primaryMonitor() override;
    std::vector<Rect> monitors() override;
    WindowId activeWindow() override;
    std::optional<Rect> outerRect(WindowId window) override;
    std::optional<Rect> clientRect(WindowId window) override;
    WindowId windowUnderPointer() override;
    std::optional<Point> pointerPosition() override;
    bool isChildOrOwned(WindowId window) override;
    // Read at once: done runs before this returns.
    void readScreenThen(Rect area, PixelsRead done) override { done(readScreen(area)); }
    std::optional<PointerImage> pointerImage() override;

    // The pixels read while the caller waits; empty on failure. For tests of
    // the connection itself: the code above it reads through readScreenThen.
    std::optional<GrabbedPixels> readScreen(Rect area);

    bool usesSharedMemory() const { return pool_ != nullptr; }

  private:
    // How the server lays out the root visual's pixels in a Z-format image.
    struct PixelLayout {
        enum class Kind {
            Bgrx,        // 32 bits, 8 bits a channel, least significant byte first
            Indexed,     // 8 bits, an index into the colormap
            Converted,   // any other direct-colour layout, converted to Bgrx
            Unsupported, // nothing we can turn into a picture
        };
        Kind kind = Kind::Unsupported;
        int bitsPerPixel = 0;
        int scanlinePad = 32;
        bool lsbFirst = true;
        std::uint32_t redMask = 0;
        std::uint32_t greenMask = 0;
        std::uint32_t blueMask = 0;
        int colormapEntries = 0;
    };

    // Pixels in the server's own layout, as a grab delivered them.
    struct RawImage {
        std::unique_ptr<PixelStorage> storage;
        int width = 0;
        int height = 0;
        int stride = 0;
    };

    // Where a window sits among the windows the window manager made.
    struct Placement {
        xcb_window_t frame = XCB_NONE;  // the ancestor that is a child of the root
        xcb_window_t client = XCB_NONE; // the application's top-level (WM_STATE)
        bool insideClient = false;      // a descendant of the client: a control
    };

    X11Display() = default;

    Rect FetchScreenRect();
    struct Monitor {
        Rect rect;
        bool primary = false;
    };
    // The RandR 1.5 monitors in the server's order; none without RandR 1.5.
    std::vector<Monitor> FetchMonitors();
    std::optional<Rect> WindowRectInRoot(xcb_window_t window, bool withBorder);
    std::optional<std::vector<xcb_window_t>> PathToRoot(xcb_window_t window);
    std::vector<bool> HaveWmState(const std::vector<xcb_window_t>& windows);
    xcb_window_t FindClientBelow(xcb_window_t frame);
    std::optional<Placement> Locate(xcb_window_t window);
    bool HasTransientFor(xcb_window_t window);

    int RawStride(int width) const;
    std::optional<RawImage> ReadRaw(Rect area, XcbError* error);
    std::optional<GrabbedPixels> Compose(Rect area, Rect inside);
    std::optional<GrabbedPixels> Finish(RawImage raw);
    void Blit(const RawImage& raw, GrabbedPixels& target, int left, int top) const;
    std::optional<Palette> ReadPalette();
    void DropQueuedEvents();

    ConnectionPtr connection_; // first member: closed last
    xcb_connection_t* c_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t netActiveWindow_ = XCB_NONE;
    xcb_atom_t wmState_ = XCB_NONE;
    int randrMinor_ = -1;     // RandR 1.x, -1 without RandR
    bool haveXfixes_ = false; // XFixes 2 or later: the pointer's picture
    PixelLayout layout_;
    Rect screenRect_;
    std::shared_ptr<ShmPool> pool_;
};

} // namespace tavrel::platform::x11

namespace tavrel::platform {

// Connects to the display named by DISPLAY (or the given name). Returns null
// when no display can be reached.
std::unique_ptr<Display> ConnectDisplay(const std::string& name = {});

} // namespace tavrel::platform
