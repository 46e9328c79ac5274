/*
 * Reads an X11 screen and its windows through xcb. Connect opens the connection and picks the
 * screen. It then asks, in one round trip, for two atoms and the SHM, RandR and XFixes extensions,
 * and derives a PixelLayout from the root visual and its pixmap format. Window queries go through
 * Locate, which walks up to the root's child and uses WM_STATE to tell a window manager's frame
 * from the application's client. readScreen clips the area to the screen and reads it with
 * ReadRaw, from a pooled shared-memory segment or else a plain GetImage reply. Finish, or Compose
 * with Blit, then turns it into BGRX or indexed pixels. Every public query first empties xcb's
 * event queue.
 */
#include "platform/x11/x11_display.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

namespace tavrel::platform::x11 {
namespace {

// The protocol carries sizes in 16 bits and positions in signed 16 bits.
constexpr int kMaxSide = 32767;

// Bounds every walk through the window tree: the tree can change under us.
constexpr int kMaxTreeDepth = 64;
// Caps how many windows FindClientBelow inspects before it gives up, on top of the depth limit.
constexpr std::size_t kMaxWindowsSearched = 4096;

// Keeps the GetImage reply alive, because the pixel data points into the reply's own buffer.
class ReplyStorage final : public PixelStorage {
  public:
    ReplyStorage(XcbPtr<xcb_get_image_reply_t> reply, std::size_t size)
        : reply_(std::move(reply)), size_(size) {}
    std::uint8_t* data() override { return xcb_get_image_data(reply_.get()); }
    std::size_t size() const override { return size_; }

  private:
    XcbPtr<xcb_get_image_reply_t> reply_;
    std::size_t size_;
};

// A failed reply gives XCB_NONE, which activeWindow checks before it uses _NET_ACTIVE_WINDOW.
xcb_atom_t InternAtom(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
    auto reply = WaitReply(xcb_intern_atom_reply, c, cookie);
    return reply ? reply->atom : XCB_NONE;
}

xcb_intern_atom_cookie_t RequestAtom(xcb_connection_t* c, const char* name) {
    return xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

// Searches every allowed depth, since the root visual may be listed under any of them. Gives null
// when the id is absent.
const xcb_visualtype_t* FindVisual(const xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem != 0;
         xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem != 0;
             xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == id) {
                return visual.data;
            }
        }
    }
    return nullptr;
}

// Gives the first pixmap format for the depth, or null. Connect then leaves the layout unfilled.
const xcb_format_t* FindFormat(const xcb_setup_t* setup, std::uint8_t depth) {
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    const int count = xcb_setup_pixmap_formats_length(setup);
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth) {
            return &formats[i];
        }
    }
    return nullptr;
}

// Assembles the value most significant byte first. With lsbFirst the byte index runs backwards.
// Example: bytes 11 22 33 44 at 32 bits give 0x44332211 when lsbFirst, and 0x11223344 otherwise.
std::uint32_t ReadPixelValue(const std::uint8_t* p, int bitsPerPixel, bool lsbFirst) {
    const int bytes = bitsPerPixel / 8;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int index = lsbFirst ? bytes - 1 - i : i;
        value = (value << 8) | p[index];
    }
    return value;
}

// A channel of `bits` bits widened to 8 by repeating its bits, so that the
// channel's maximum becomes 255 and 0 stays 0.
std::uint8_t ScaleChannel(std::uint32_t value, std::uint32_t mask) {
    // Example: a 5-bit mask 0xF800 (shift 11). Channel 31 becomes 1023 after one repeat (10 bits),
    // and >>2 gives 255. Channel 16 becomes 528, and >>2 gives 132. Channels of 8 bits or more
    // keep only their top 8 bits.
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t channel = (value & mask) >> shift;
    if (bits >= 8) {
        return static_cast<std::uint8_t>(channel >> (bits - 8));
    }
    std::uint32_t wide = 0;
    int filled = 0;
    while (filled < 8) {
        wide = (wide << bits) | channel;
        filled += bits;
    }
    return static_cast<std::uint8_t>(wide >> (filled - 8));
}

} // namespace

std::unique_ptr<X11Display> X11Display::Connect(const std::string& name,
                                                const X11Options& options) {
    int screenNumber = 0;
    // An empty name passes null, so xcb uses the DISPLAY environment variable and reports the
    // default screen number.
    ConnectionPtr connection(xcb_connect(name.empty() ? nullptr : name.c_str(), &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get()) != 0) {
        return nullptr;
    }
    xcb_connection_t* c = connection.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = nullptr;
    int index = 0;
    // Screens are counted in setup order. A screen number past the last screen leaves screen null,
    // and Connect fails.
    for (auto it = xcb_setup_roots_iterator(setup); it.rem != 0; xcb_screen_next(&it), ++index) {
        if (index == screenNumber) {
            screen = it.data;
        }
    }
    if (screen == nullptr) {
        return nullptr;
    }

    std::unique_ptr<X11Display> display(new X11Display);
    display->c_ = c;
    display->screen_ = screen;
    display->root_ = screen->root;
    // The cached screen rectangle is refreshed only by FetchScreenRect.
    display->screenRect_ = {0, 0, screen->width_in_pixels, screen->height_in_pixels};

    // Everything asked at once, then the answers: one round trip, not five.
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    xcb_prefetch_extension_data(c, &xcb_xfixes_id);
    const auto activeCookie = RequestAtom(c, "_NET_ACTIVE_WINDOW");
    const auto stateCookie = RequestAtom(c, "WM_STATE");
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    // Shared memory is used only when the options allow it and the server has the extension.
    const bool haveShm = options.useSharedMemory && shm != nullptr && shm->present != 0;
    const bool haveRandr = randr != nullptr && randr->present != 0;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    const bool haveXfixes = xfixes != nullptr && xfixes->present != 0;
    xcb_shm_query_version_cookie_t shmVersion{};
    xcb_randr_query_version_cookie_t randrVersion{};
    // The version requests go out before any reply is awaited, so they share the round trip with
    // the atoms.
    if (haveShm) {
        shmVersion = xcb_shm_query_version(c);
    }
    if (haveRandr) {
        randrVersion = xcb_randr_query_version(c, 1, 5);
    }
    // XFixes answers nothing else until its version has been asked.
    xcb_xfixes_query_version_cookie_t xfixesVersion{};
    if (haveXfixes) {
        xfixesVersion = xcb_xfixes_query_version(c, 4, 0);
    }
    display->netActiveWindow_ = InternAtom(c, activeCookie);
    display->wmState_ = InternAtom(c, stateCookie);
    // The pool exists only when the SHM version reply arrived. Without it, ReadRaw uses plain
    // GetImage.
    if (haveShm && WaitReply(xcb_shm_query_version_reply, c, shmVersion)) {
        display->pool_ = std::make_shared<ShmPool>(c, options.keptSegments);
    }
    if (haveXfixes) {
        auto version = WaitReply(xcb_xfixes_query_version_reply, c, xfixesVersion);
        // pointerImage is offered only with XFixes major version 2 or later.
        display->haveXfixes_ = version && version->major_version >= 2;
    }
    if (haveRandr) {
        if (auto version = WaitReply(xcb_randr_query_version_reply, c, randrVersion);
            version && version->major_version == 1) {
            display->randrMinor_ = static_cast<int>(version->minor_version);
        }
    }

    PixelLayout& layout = display->layout_;
    const xcb_visualtype_t* visual = FindVisual(screen, screen->root_visual);
    const xcb_format_t* format = FindFormat(setup, screen->root_depth);
    if (visual != nullptr && format != nullptr) {
        layout.bitsPerPixel = format->bits_per_pixel;
        layout.scanlinePad = format->scanline_pad;
        layout.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        layout.redMask = visual->red_mask;
        layout.greenMask = visual->green_mask;
        layout.blueMask = visual->blue_mask;
        layout.colormapEntries = visual->colormap_entries;
        const bool direct = visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                            visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
        if (direct) {
            // With this layout the bytes in memory are already B, G, R, X, so rows can be copied
            // unchanged.
            const bool bgrx = layout.bitsPerPixel == 32 && layout.lsbFirst &&
                              layout.redMask == 0xff0000 && layout.greenMask == 0xff00 &&
                              layout.blueMask == 0xff;
            const bool readable = layout.bitsPerPixel == 8 || layout.bitsPerPixel == 16 ||
                                  layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32;
            // Other direct-colour layouts made of whole bytes are converted pixel by pixel in
            // Blit. Anything else is refused by readScreen.
            layout.kind = bgrx       ? PixelLayout::Kind::Bgrx
                          : readable ? PixelLayout::Kind::Converted
                                     : PixelLayout::Kind::Unsupported;
        } else if (layout.bitsPerPixel == 8) {
            // An 8-bit colormapped visual is kept as indexed pixels, and readScreen adds the
            // palette.
            layout.kind = PixelLayout::Kind::Indexed;
        }
    }
    // The connection is handed over last. Until then the local owner closes it on each early
    // return.
    display->connection_ = std::move(connection);
    return display;
}

X11Display::~X11Display() {
    // Pictures still holding segments may outlive us; from now on they only
    // unmap their memory.
    if (pool_) {
        pool_->Disconnect();
    }
}

void X11Display::DropQueuedEvents() {
    // Nothing is selected on this connection, but MappingNotify goes to every
    // client; left alone such events would pile up in xcb's queue.
    while (XcbPtr<xcb_generic_event_t>(xcb_poll_for_queued_event(c_))) {
    }
}

Rect X11Display::FetchScreenRect() {
    // If the geometry request fails, the last known size is kept and returned.
    if (auto geometry = WaitReply(xcb_get_geometry_reply, c_, xcb_get_geometry(c_, root_))) {
        screenRect_ = {0, 0, geometry->width, geometry->height};
    }
    return screenRect_;
}

std::vector<X11Display::Monitor> X11Display::FetchMonitors() {
    std::vector<Monitor> result;
    // The GetMonitors request needs RandR 1.5. Below that the list stays empty, and callers fall
    // back to other sources.
    if (randrMinor_ < 5) {
        return result;
    }
    auto monitors = WaitReply(xcb_randr_get_monitors_reply, c_,
                              xcb_randr_get_monitors(c_, root_, /*get_active=*/1));
    if (!monitors) {
        return result;
    }
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem != 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        // Monitors with a zero width or height are left out.
        if (m->width > 0 && m->height > 0) {
            result.push_back({{m->x, m->y, m->width, m->height}, m->primary != 0});
        }
    }
    return result;
}

Rect X11Display::primaryMonitor() {
    // Tried in this order: the RandR 1.5 primary monitor, the RandR 1.3 primary output's CRTC,
    // then the whole screen. With 1.5 and no primary, the whole screen is returned.
    DropQueuedEvents();
    if (randrMinor_ >= 5) {
        for (const Monitor& monitor : FetchMonitors()) {
            if (monitor.primary) {
                return monitor.rect;
            }
        }
    } else if (randrMinor_ >= 3) {
        auto primary = WaitReply(xcb_randr_get_output_primary_reply, c_,
                                 xcb_randr_get_output_primary(c_, root_));
        if (primary && primary->output != XCB_NONE) {
            auto output =
                WaitReply(xcb_randr_get_output_info_reply, c_,
                          xcb_randr_get_output_info(c_, primary->output, XCB_CURRENT_TIME));
            if (output && output->crtc != XCB_NONE) {
                auto crtc = WaitReply(xcb_randr_get_crtc_info_reply, c_,
                                      xcb_randr_get_crtc_info(c_, output->crtc, XCB_CURRENT_TIME));
                // An output that is connected but shows nothing has a zero-size CRTC, and the code
                // moves on to the whole screen.
                if (crtc && crtc->width > 0 && crtc->height > 0) {
                    return {crtc->x, crtc->y, crtc->width, crtc->height};
                }
            }
        }
    }
    return FetchScreenRect();
}

std::vector<Rect> X11Display::monitors() {
    DropQueuedEvents();
    std::vector<Rect> result;
    for (const Monitor& monitor : FetchMonitors()) {
        result.push_back(monitor.rect);
        if (monitor.primary) {
            // Rotating right after the push moves the primary, the element just pushed, to the
            // front. Example: A, B (primary), C gives [B, A] after B, then [B, A, C].
            std::rotate(result.begin(), result.end() - 1, result.end());
        }
    }
    if (result.empty()) {
        // Without RandR 1.5 monitors, the list holds just the primary monitor or the whole screen.
        result.push_back(primaryMonitor());
    }
    return result;
}

WindowId X11Display::activeWindow() {
    DropQueuedEvents();
    if (netActiveWindow_ == XCB_NONE) {
        return 0;
    }
    auto property =
        WaitReply(xcb_get_property_reply, c_,
                  xcb_get_property(c_, 0, root_, netActiveWindow_, XCB_ATOM_WINDOW, 0, 1));
    // Gives 0 unless the property holds at least one 32-bit window id.
    if (!property || property->type != XCB_ATOM_WINDOW || property->format != 32 ||
        xcb_get_property_value_length(property.get()) < 4) {
        return 0;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
}

std::optional<Rect> X11Display::WindowRectInRoot(xcb_window_t window, bool withBorder) {
    // Both requests go out before either reply is awaited.
    const auto geometryCookie = xcb_get_geometry(c_, window);
    const auto originCookie = xcb_translate_coordinates(c_, window, root_, 0, 0);
    auto geometry = WaitReply(xcb_get_geometry_reply, c_, geometryCookie);
    auto origin = WaitReply(xcb_translate_coordinates_reply, c_, originCookie);
    if (!geometry || !origin) {
        return std::nullopt;
    }
    // translate_coordinates gives the corner inside the border.
    const int border = withBorder ? geometry->border_width : 0;
    // Example: origin (100, 50), border 2 and size 640×480 give (98, 48, 644, 484) with the
    // border, and (100, 50, 640, 480) without it.
    return Rect{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                geometry->height + 2 * border};
}

std::optional<std::vector<xcb_window_t>> X11Display::PathToRoot(xcb_window_t window) {
    // The path runs from the window up to the root's child, so back() is the top-level (frame)
    // window.
    std::vector<xcb_window_t> path;
    xcb_window_t current = window;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        path.push_back(current);
        auto tree = WaitReply(xcb_query_tree_reply, c_, xcb_query_tree(c_, current));
        if (!tree) {
            return std::nullopt;
        }
        // A parent of XCB_NONE also ends the walk.
        if (tree->parent == root_ || tree->parent == XCB_NONE) {
            return path;
        }
        current = tree->parent;
    }
    // A tree deeper than kMaxTreeDepth gives none, as does a window that vanishes mid-walk.
    return std::nullopt;
}

std::vector<bool> X11Display::HaveWmState(const std::vector<xcb_window_t>& windows) {
    // All requests go out before any reply is read: one round trip for the whole list. A length of
    // 0 fetches only the type, and type XCB_NONE means the property is absent.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows) {
        cookies.push_back(xcb_get_property(c_, 0, w, wmState_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    }
    std::vector<bool> result;
    result.reserve(windows.size());
    for (const auto& cookie : cookies) {
        auto property = WaitReply(xcb_get_property_reply, c_, cookie);
        result.push_back(property && property->type != XCB_NONE);
    }
    return result;
}

xcb_window_t X11Display::FindClientBelow(xcb_window_t frame) {
    // Breadth first: the client is normally a direct child of the frame.
    std::vector<xcb_window_t> level{frame};
    std::size_t searched = 0;
    for (int depth = 0; depth < kMaxTreeDepth && !level.empty(); ++depth) {
        const std::vector<bool> states = HaveWmState(level);
        for (std::size_t i = 0; i < level.size(); ++i) {
            if (states[i]) {
                return level[i];
            }
        }
        // The search stops once more than kMaxWindowsSearched windows have been checked, and then
        // gives XCB_NONE.
        searched += level.size();
        if (searched > kMaxWindowsSearched) {
            break;
        }
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (xcb_window_t w : level) {
            cookies.push_back(xcb_query_tree(c_, w));
        }
        std::vector<xcb_window_t> next;
        for (const auto& cookie : cookies) {
            // A window that vanished gives no reply and contributes no children.
            if (auto tree = WaitReply(xcb_query_tree_reply, c_, cookie)) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                next.insert(next.end(), children,
                            children + xcb_query_tree_children_length(tree.get()));
            }
        }
        level = std::move(next);
    }
    return XCB_NONE;
}

// path[0] is the window itself. An ancestor with WM_STATE means the window sits inside that
// client, as a control, and the nearest such ancestor is taken.
std::optional<X11Display::Placement> X11Display::Locate(xcb_window_t window) {
    auto path = PathToRoot(window);
    if (!path) {
        return std::nullopt;
    }
    Placement placement;
    placement.frame = path->back();
    const std::vector<bool> states = HaveWmState(*path);
    for (std::size_t i = 1; i < path->size(); ++i) {
        if (states[i]) {
            placement.client = (*path)[i];
            placement.insideClient = true;
            return placement;
        }
    }
    // The window is the client, the frame, or a decoration beside the client.
    placement.client = states[0] ? window : FindClientBelow(placement.frame);
    if (placement.client == XCB_NONE) {
        // Nobody manages this window (no window manager, or an override-
        // redirect popup): the root's child is the application's top-level.
        placement.client = placement.frame;
        // The frame itself counts as the top-level; any window below it counts as inside.
        placement.insideClient = window != placement.frame;
    }
    return placement;
}

bool X11Display::HasTransientFor(xcb_window_t window) {
    // Only a non-zero window in WM_TRANSIENT_FOR counts.
    auto property = WaitReply(
        xcb_get_property_reply, c_,
        xcb_get_property(c_, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1));
    return property && property->type == XCB_ATOM_WINDOW && property->format == 32 &&
           xcb_get_property_value_length(property.get()) >= 4 &&
           *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get())) != XCB_NONE;
}

std::optional<Rect> X11Display::outerRect(WindowId window) {
    DropQueuedEvents();
    if (window == XCB_NONE) {
        return std::nullopt;
    }
    if (window == root_) {
        // The root stands for the whole screen.
        return FetchScreenRect();
    }
    auto placement = Locate(window);
    if (!placement) {
        return std::nullopt;
    }
    // A control's rectangle is its own; a top-level's includes the frame the
    // window manager drew around it.
    return WindowRectInRoot(placement->insideClient ? window : placement->frame, true);
}

// The client area without the border, taken directly with no frame lookup.
std::optional<Rect> X11Display::clientRect(WindowId window) {
    DropQueuedEvents();
    if (window == XCB_NONE) {
        return std::nullopt;
    }
    return WindowRectInRoot(window, false);
}

WindowId X11Display::windowUnderPointer() {
    DropQueuedEvents();
    // Descends from the root, through the child under the pointer at each level, to the deepest
    // window.
    xcb_window_t current = root_;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        auto pointer = WaitReply(xcb_query_pointer_reply, c_, xcb_query_pointer(c_, current));
        if (!pointer) {
            return 0; // vanished between two steps
        }
        // The pointer is on another screen, so no window of this one is under it.
        if (pointer->same_screen == 0) {
            return 0;
        }
        if (pointer->child == XCB_NONE) {
            return current;
        }
        current = pointer->child;
    }
    // Past the depth limit, the deepest window reached so far is returned.
    return current;
}

std::optional<Point> X11Display::pointerPosition() {
    DropQueuedEvents();
    auto pointer = WaitReply(xcb_query_pointer_reply, c_, xcb_query_pointer(c_, root_));
    if (!pointer || pointer->same_screen == 0) {
        return std::nullopt;
    }
    return Point{pointer->root_x, pointer->root_y};
}

std::optional<PointerImage> X11Display::pointerImage() {
    DropQueuedEvents();
    if (!haveXfixes_) {
        return std::nullopt;
    }
    auto cursor = WaitReply(xcb_xfixes_get_cursor_image_reply, c_, xcb_xfixes_get_cursor_image(c_));
    if (!cursor) {
        return std::nullopt;
    }
    const std::size_t count = static_cast<std::size_t>(cursor->width) * cursor->height;
    // A reply whose pixel list is shorter than width×height gives none.
    if (static_cast<std::size_t>(xcb_xfixes_get_cursor_image_cursor_image_length(cursor.get())) <
        count) {
        return std::nullopt;
    }
    PointerImage image;
    image.position = {cursor->x, cursor->y};
    image.hotSpot = {cursor->xhot, cursor->yhot};
    image.width = cursor->width;
    image.height = cursor->height;
    const std::uint32_t* argb = xcb_xfixes_get_cursor_image_cursor_image(cursor.get());
    image.argb.assign(argb, argb + count);
    return image;
}

// A window is owned when it lies inside a managed client, or when its client is a transient for
// another window.
bool X11Display::isChildOrOwned(WindowId window) {
    DropQueuedEvents();
    if (window == XCB_NONE || window == root_) {
        return false;
    }
    auto placement = Locate(window);
    if (!placement) {
        return false;
    }
    if (placement->insideClient) {
        return true;
    }
    return placement->client != XCB_NONE && HasTransientFor(placement->client);
}

// Rows are padded to scanlinePad bits. Example: 101 pixels at 24 bpp with pad 32 give 2424 bits,
// rounded up to 2432 bits, which is 304 bytes.
int X11Display::RawStride(int width) const {
    const long long bits = static_cast<long long>(width) * layout_.bitsPerPixel;
    const long long pad = layout_.scanlinePad > 0 ? layout_.scanlinePad : 8;
    return static_cast<int>((bits + pad - 1) / pad * pad / 8);
}

std::optional<X11Display::RawImage> X11Display::ReadRaw(Rect area, XcbError* error) {
    RawImage raw;
    raw.width = area.width;
    raw.height = area.height;
    raw.stride = RawStride(area.width);
    const std::size_t size = static_cast<std::size_t>(raw.stride) * raw.height;
    // The narrowing casts rely on readScreen having already limited both sides to kMaxSide.
    const auto x = static_cast<std::int16_t>(area.x);
    const auto y = static_cast<std::int16_t>(area.y);
    const auto w = static_cast<std::uint16_t>(area.width);
    const auto h = static_cast<std::uint16_t>(area.height);

    if (pool_) {
        if (auto segment = pool_->Acquire(size)) {
            // The plane mask ~0u asks for all planes.
            auto reply = WaitReply(xcb_shm_get_image_reply, c_,
                                   xcb_shm_get_image(c_, root_, x, y, w, h, ~0u,
                                                     XCB_IMAGE_FORMAT_Z_PIXMAP, segment->xid, 0),
                                   error);
            // On a failed or short reply the segment goes back to the pool unused.
            if (!reply || reply->size < size) {
                pool_->Release(std::move(*segment));
                return std::nullopt;
            }
            raw.storage = MakeShmStorage(pool_, std::move(*segment), size);
            return raw;
        }
        // The server cannot attach our memory (a remote display): plain
        // requests from now on.
        pool_->Disconnect();
        // Later reads skip the pool altogether.
        pool_.reset();
    }

    auto reply =
        WaitReply(xcb_get_image_reply, c_,
                  xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, x, y, w, h, ~0u), error);
    // The reply must hold at least stride×height bytes, or Blit and Finish would read past it.
    if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < size) {
        return std::nullopt;
    }
    raw.storage = std::make_unique<ReplyStorage>(std::move(reply), size);
    return raw;
}

void X11Display::Blit(const RawImage& raw, GrabbedPixels& target, int left, int top) const {
    // Rows are copied one at a time, because the raw stride can include padding that the target
    // lacks.
    const std::uint8_t* source = raw.storage->data();
    std::uint8_t* dest = target.storage->data();
    const int targetBytes = BytesPerPixel(target.format);
    for (int row = 0; row < raw.height; ++row) {
        const std::uint8_t* from = source + static_cast<std::size_t>(row) * raw.stride;
        std::uint8_t* to = dest + static_cast<std::size_t>(top + row) * target.stride +
                           static_cast<std::size_t>(left) * targetBytes;
        if (layout_.kind != PixelLayout::Kind::Converted) {
            // Bgrx and Indexed source bytes already match the target format, so only width×bytes
            // per row are copied.
            std::memcpy(to, from, static_cast<std::size_t>(raw.width) * targetBytes);
            continue;
        }
        const int sourceBytes = layout_.bitsPerPixel / 8;
        for (int col = 0; col < raw.width; ++col) {
            const std::uint32_t value =
                ReadPixelValue(from + col * sourceBytes, layout_.bitsPerPixel, layout_.lsbFirst);
            // Each pixel is written as B, G, R and a zero byte, whatever the source's bit order.
            to[4 * col + 0] = ScaleChannel(value, layout_.blueMask);
            to[4 * col + 1] = ScaleChannel(value, layout_.greenMask);
            to[4 * col + 2] = ScaleChannel(value, layout_.redMask);
            to[4 * col + 3] = 0;
        }
    }
}

std::optional<GrabbedPixels> X11Display::Compose(Rect area, Rect inside) {
    GrabbedPixels pixels;
    pixels.width = area.width;
    pixels.height = area.height;
    pixels.format =
        layout_.kind == PixelLayout::Kind::Indexed ? PixelFormat::Indexed8 : PixelFormat::Bgrx32;
    // The stride is tight here: no padding at the end of a row.
    pixels.stride = area.width * BytesPerPixel(pixels.format);
    const std::size_t size = static_cast<std::size_t>(pixels.stride) * area.height;
    pixels.storage = HeapPixelStorage::Allocate(size);
    if (!pixels.storage) {
        return std::nullopt;
    }
    // What lies outside the screen reads as black: zero in BGRX, the screen's
    // black pixel in a colormap.
    if (pixels.format == PixelFormat::Indexed8) {
        std::memset(pixels.storage->data(), static_cast<int>(screen_->black_pixel & 0xff), size);
    }
    // An empty `inside` leaves the whole picture black.
    if (!inside.empty()) {
        auto raw = ReadRaw(inside, nullptr);
        if (!raw) {
            return std::nullopt;
        }
        // Example: area x = -10 and inside x = 0 place the screen pixels 10 columns in.
        Blit(*raw, pixels, inside.x - area.x, inside.y - area.y);
    }
    return pixels;
}

std::optional<GrabbedPixels> X11Display::Finish(RawImage raw) {
    const Rect whole{0, 0, raw.width, raw.height};
    // Finish is called only when the whole area lay on the screen.
    if (layout_.kind == PixelLayout::Kind::Converted) {
        // Only the layout changes; nothing lies outside.
        auto pixels = Compose(whole, {});
        if (pixels) {
            Blit(raw, *pixels, 0, 0);
        }
        return pixels;
    }
    GrabbedPixels pixels;
    pixels.width = raw.width;
    pixels.height = raw.height;
    pixels.stride = raw.stride;
    pixels.format =
        layout_.kind == PixelLayout::Kind::Indexed ? PixelFormat::Indexed8 : PixelFormat::Bgrx32;
    // Bgrx and Indexed keep the raw storage and its padded stride: no copy is made.
    pixels.storage = std::move(raw.storage);
    return pixels;
}

std::optional<Palette> X11Display::ReadPalette() {
    xcb_colormap_t colormap = screen_->default_colormap;
    // The installed colormap is the one the screen shows through.
    if (auto installed = WaitReply(xcb_list_installed_colormaps_reply, c_,
                                   xcb_list_installed_colormaps(c_, root_));
        installed && xcb_list_installed_colormaps_cmaps_length(installed.get()) > 0) {
        colormap = xcb_list_installed_colormaps_cmaps(installed.get())[0];
    }
    // At most 256 entries are read, since indexed pixels have one byte each.
    const int count = std::clamp(layout_.colormapEntries, 0, 256);
    std::vector<std::uint32_t> indexes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        indexes[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
    }
    auto colors = WaitReply(
        xcb_query_colors_reply, c_,
        xcb_query_colors(c_, colormap, static_cast<std::uint32_t>(count), indexes.data()));
    if (!colors || xcb_query_colors_colors_length(colors.get()) < count) {
        return std::nullopt;
    }
    Palette palette{};
    const xcb_rgb_t* rgb = xcb_query_colors_colors(colors.get());
    for (int i = 0; i < count; ++i) {
        // X colours have 16 bits per channel, and the top 8 are kept: 0xFFFF becomes 255.
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(rgb[i].red >> 8),
                                                static_cast<std::uint8_t>(rgb[i].green >> 8),
                                                static_cast<std::uint8_t>(rgb[i].blue >> 8)};
    }
    return palette;
}

std::optional<GrabbedPixels> X11Display::readScreen(Rect area) {
    DropQueuedEvents();
    // Empty areas, sides larger than the protocol allows, and unsupported layouts are refused up
    // front.
    if (area.empty() || area.width > kMaxSide || area.height > kMaxSide ||
        layout_.kind == PixelLayout::Kind::Unsupported) {
        return std::nullopt;
    }

    // The screen's size is remembered; a rectangle that seems to leave it
    // checks again first, since the screen may have grown.
    Rect inside = Intersect(area, screenRect_);
    // Comparing against the cached size first saves a round trip in the usual case.
    if (inside != area) {
        inside = Intersect(area, FetchScreenRect());
    }
    std::optional<GrabbedPixels> pixels;
    if (inside == area) {
        XcbError error;
        if (auto raw = ReadRaw(area, &error)) {
            pixels = Finish(std::move(*raw));
        } else if (error && error->error_code == XCB_MATCH) {
            // The rectangle left a screen that has shrunk since.
            inside = Intersect(area, FetchScreenRect());
            if (inside != area) {
                // The error alone is not enough: the area must really leave the new screen. If it
                // still fits, pixels stay empty.
                pixels = Compose(area, inside);
            }
        }
    } else {
        pixels = Compose(area, inside);
    }
    // Indexed pixels are useless without their colours, so a failed palette read fails the whole
    // grab.
    if (pixels && pixels->format == PixelFormat::Indexed8) {
        pixels->palette = ReadPalette();
        if (!pixels->palette) {
            return std::nullopt;
        }
    }
    return pixels;
}

} // namespace tavrel::platform::x11

namespace tavrel::platform {

// Connects with the default X11Options.
std::unique_ptr<Display> ConnectDisplay(const std::string& name) {
    return x11::X11Display::Connect(name);
}

} // namespace tavrel::platform
