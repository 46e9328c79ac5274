/*
 * Draws the outline of a rectangle with four borderless windows on a dedicated X connection and
 * takes it away again. Show creates the bands on first use, reads the root geometry, allocates
 * each distinct colour once, then places, raises and maps every band that OutlineBands gives a
 * size and unmaps the others. Hide unmaps all four bands. mapped_ and colour_ mirror the server's
 * state, so map, unmap and recolour requests go out only when needed. Show and Hide both end with
 * Sync.
 */
#include "platform/x11/x11_screen_outline.h"

#include "platform/outline_bands.h"

#include <xcb/shape.h>

namespace tavrel::platform::x11 {

std::unique_ptr<X11ScreenOutline> X11ScreenOutline::Connect(const std::string& name) {
    int screenNumber = 0;
    // screenNumber receives the screen named by the display string, for example 1 for ":0.1".
    ConnectionPtr connection(xcb_connect(name.empty() ? nullptr : name.c_str(), &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get()) != 0) {
        return nullptr;
    }
    xcb_connection_t* c = connection.get();
    const xcb_screen_t* screen = nullptr;
    int index = 0;
    // Walks the list of roots up to the index that xcb_connect reported, and screen stays null if
    // the setup lists fewer screens.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem != 0;
         xcb_screen_next(&it), ++index) {
        if (index == screenNumber) {
            screen = it.data;
        }
    }
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (screen == nullptr || shape == nullptr || shape->present == 0) {
        return nullptr;
    }
    // c_ and screen_ point into the connection, with screen_ pointing into its setup data, so they
    // stay valid only as long as connection_ does.
    std::unique_ptr<X11ScreenOutline> outline(new X11ScreenOutline);
    outline->c_ = c;
    outline->screen_ = screen;
    outline->connection_ = std::move(connection);
    return outline;
}

X11ScreenOutline::~X11ScreenOutline() {
    // On a broken connection no request can reach the server, so cleanup is skipped, and the
    // server frees a closed client's windows and colours itself.
    if (xcb_connection_has_error(c_) != 0) {
        return;
    }
    for (xcb_window_t band : bands_) {
        if (band != XCB_NONE) {
            xcb_destroy_window(c_, band);
        }
    }
    for (const auto& entry : allocated_) {
        xcb_free_colors(c_, screen_->default_colormap, 0, 1, &entry.second);
    }
    // The round trip sends the destroy and free requests and waits until the server has handled
    // them.
    Sync();
}

void X11ScreenOutline::DropQueuedEvents() {
    // Nothing is selected here; what arrives are errors of unchecked requests
    // (a band configured while the server runs short) and MappingNotify.
    while (XcbPtr<xcb_generic_event_t>(xcb_poll_for_event(c_))) {
    }
}

bool X11ScreenOutline::Sync() {
    // GetInputFocus serves as a cheap round trip: once its reply is back, the server has processed
    // every earlier request, so their errors are already queued and can be dropped.
    auto reply = WaitReply(xcb_get_input_focus_reply, c_, xcb_get_input_focus(c_));
    DropQueuedEvents();
    return reply != nullptr;
}

bool X11ScreenOutline::CreateBands() {
    for (xcb_window_t& band : bands_) {
        const xcb_window_t id = xcb_generate_id(c_);
        // Override-redirect: no window manager frames, moves or stacks them.
        const std::uint32_t values[] = {screen_->black_pixel, 1};
        if (!RequestSucceeded(c_, xcb_create_window_checked(
                                      c_, XCB_COPY_FROM_PARENT, id, screen_->root, 0, 0, 1, 1, 0,
                                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values))) {
            return false;
        }
        // The id is stored before the shape request, so the destructor still destroys the window
        // if that request fails.
        band = id;
        // An empty input region: clicks and the pointer go to what lies below.
        if (!RequestSucceeded(c_, xcb_shape_rectangles_checked(
                                      c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                      XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, 0, nullptr))) {
            return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> X11ScreenOutline::PixelOf(OutlineColour colour) {
    for (const auto& entry : allocated_) {
        if (entry.first == colour) {
            return entry.second;
        }
    }
    // AllocColor gives the exact pixel on a true-colour screen and a shared
    // cell on a 256-colour one.
    auto reply = WaitReply(xcb_alloc_color_reply, c_,
                           xcb_alloc_color(c_, screen_->default_colormap,
                                           static_cast<std::uint16_t>(colour.red * 257),
                                           static_cast<std::uint16_t>(colour.green * 257),
                                           static_cast<std::uint16_t>(colour.blue * 257)));
    if (!reply) {
        return std::nullopt;
    }
    allocated_.emplace_back(colour, reply->pixel);
    return reply->pixel;
}

std::optional<Rect> X11ScreenOutline::ScreenRect() {
    // Asked each time: the screen may have been resized (RandR).
    auto geometry = WaitReply(xcb_get_geometry_reply, c_, xcb_get_geometry(c_, screen_->root));
    if (!geometry) {
        return std::nullopt;
    }
    return Rect{0, 0, geometry->width, geometry->height};
}

bool X11ScreenOutline::Show(Rect rect, OutlineColour colour, int width) {
    if (xcb_connection_has_error(c_) != 0) {
        return false;
    }
    DropQueuedEvents();
    // bands_[0] stands for all four, since CreateBands fills them together on the first Show.
    if (bands_[0] == XCB_NONE && !CreateBands()) {
        return false;
    }
    const auto screen = ScreenRect();
    const auto pixel = PixelOf(colour);
    if (!screen || !pixel) {
        return false;
    }
    const std::array<Rect, 4> bands = OutlineBands(rect, width, *screen);
    // colour_ is empty before the first Show, so the first call always sets the background of the
    // bands.
    const bool recolour = colour_ != colour;
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        const xcb_window_t band = bands_[i];
        if (bands[i].empty()) {
            if (mapped_[i]) {
                xcb_unmap_window(c_, band);
                mapped_[i] = false;
            }
            continue;
        }
        if (recolour) {
            xcb_change_window_attributes(c_, band, XCB_CW_BACK_PIXEL, &*pixel);
            if (mapped_[i]) {
                // Changing the background does not repaint a window that is already mapped;
                // clearing the whole area (a width and height of 0 reach the edges) repaints it in
                // the new colour.
                xcb_clear_area(c_, 0, band, 0, 0, 0, 0);
            }
        }
        // Raised on every call: a window raised since then must not hide it.
        const std::uint32_t values[] = {
            static_cast<std::uint32_t>(bands[i].x), static_cast<std::uint32_t>(bands[i].y),
            static_cast<std::uint32_t>(bands[i].width), static_cast<std::uint32_t>(bands[i].height),
            XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c_, band,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
        // Mapping after configuring shows the band at its new place and size straight away.
        if (!mapped_[i]) {
            xcb_map_window(c_, band);
            mapped_[i] = true;
        }
    }
    colour_ = colour;
    shown_ = true;
    // Show fails when the round trip fails, that is, when the connection has broken.
    return Sync();
}

void X11ScreenOutline::Hide() {
    // Without a shown outline, or on a broken connection, Hide only records the state and sends
    // nothing.
    if (!shown_ || xcb_connection_has_error(c_) != 0) {
        shown_ = false;
        return;
    }
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        if (mapped_[i]) {
            xcb_unmap_window(c_, bands_[i]);
            mapped_[i] = false;
        }
    }
    shown_ = false;
    Sync();
}

} // namespace tavrel::platform::x11

namespace tavrel::platform {

std::unique_ptr<ScreenOutline> ConnectScreenOutline(const std::string& name) {
    return x11::X11ScreenOutline::Connect(name);
}

} // namespace tavrel::platform
