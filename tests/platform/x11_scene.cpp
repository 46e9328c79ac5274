/*
 * Gives a test its own X connection for building the scene that the code under test then looks at,
 * and for reading back what a window manager in another process did to it. `Connect` is the only
 * way to get a scene; it stores the first screen and a graphics context that `Paint` draws with.
 * Calls that change the display end with `Sync`, so the server has applied them before the test
 * checks anything. The waits poll properties set by the window manager, with a bound of about five
 * seconds. `ResourcesOfProcess` counts a process's server-side resources through the X-Resource
 * extension.
 */
#include "tests/platform/x11_scene.h"
#include "tests/support/eventually.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <xcb/res.h>

namespace tavrel::test {

using platform::x11::ConnectionPtr;
using platform::x11::RequestSucceeded;
using platform::x11::WaitReply;

namespace {

// The window manager works in its own process: poll, with a generous bound.
constexpr int kPolls = 500;
constexpr auto kPollInterval = std::chrono::milliseconds(10);

} // namespace

// Returns null on a failed connection or a failed graphics context; only then is the partly built
// scene freed along with the connection it owns.
std::unique_ptr<X11Scene> X11Scene::Connect(const std::string& display) {
    ConnectionPtr connection(xcb_connect(display.c_str(), nullptr));
    if (!connection || xcb_connection_has_error(connection.get()) != 0) {
        return nullptr;
    }
    std::unique_ptr<X11Scene> scene(new X11Scene);
    // The first screen in the setup is used, since the screen number the display string names is
    // not asked for.
    scene->screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    scene->connection_ = std::move(connection);
    xcb_connection_t* c = scene->connection();
    // The id is only reserved here; the checked request below creates the context and reports
    // whether the server accepted it.
    scene->gc_ = xcb_generate_id(c);
    // IncludeInferiors: painting on the root covers the windows above it too.
    const std::uint32_t subwindows = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    if (!RequestSucceeded(c, xcb_create_gc_checked(c, scene->gc_, scene->root(),
                                                   XCB_GC_SUBWINDOW_MODE, &subwindows))) {
        return nullptr;
    }
    return scene;
}

X11Scene::~X11Scene() = default;

// `only_if_exists` is 0, so the server creates the atom when it does not exist yet; `XCB_NONE`
// comes back only when no reply arrives.
xcb_atom_t X11Scene::Atom(const char* name) {
    auto reply = WaitReply(
        xcb_intern_atom_reply, connection(),
        xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    return reply ? reply->atom : XCB_NONE;
}

xcb_window_t X11Scene::CreateWindow(const WindowOptions& options) {
    xcb_connection_t* c = connection();
    // A parent of `XCB_NONE` means the root, which also decides below whether window-manager hints
    // are set.
    const xcb_window_t parent = options.parent == XCB_NONE ? root() : options.parent;
    const xcb_window_t window = xcb_generate_id(c);
    // X takes attribute values in ascending mask-bit order, so `BACK_PIXEL` must come before
    // `OVERRIDE_REDIRECT` here.
    const std::uint32_t values[] = {options.background, options.overrideRedirect ? 1u : 0u};
    xcb_create_window(
        c, XCB_COPY_FROM_PARENT, window, parent, static_cast<std::int16_t>(options.rect.x),
        static_cast<std::int16_t>(options.rect.y), static_cast<std::uint16_t>(options.rect.width),
        static_cast<std::uint16_t>(options.rect.height), static_cast<std::uint16_t>(options.border),
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // Only children of the root get size hints, a name and transient-for, since only those are
    // managed by a window manager.
    if (parent == root()) {
        // WM_NORMAL_HINTS: flags USPosition | USSize, then x, y, width, height
        // and zeros for the rest (18 cards), win_gravity left NorthWest.
        std::uint32_t hints[18] = {};
        hints[0] = 1 | 2;
        hints[1] = static_cast<std::uint32_t>(options.rect.x);
        hints[2] = static_cast<std::uint32_t>(options.rect.y);
        hints[3] = static_cast<std::uint32_t>(options.rect.width);
        hints[4] = static_cast<std::uint32_t>(options.rect.height);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        const char name[] = "grab test";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof name - 1, name);
        if (options.transientFor != XCB_NONE) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &options.transientFor);
        }
    }
    xcb_map_window(c, window);
    // The round trip makes sure the map request has reached the server; the framing that follows
    // happens later, in the window manager's own time, which is why `WaitForFrame` exists.
    Sync();
    return window;
}

void X11Scene::Destroy(xcb_window_t window) {
    xcb_destroy_window(connection(), window);
    Sync();
}

// Finds the pixmap format of the root depth for bits per pixel and scanline padding, then packs
// the pixel values in the server's byte order and sends them strip by strip with `PutImage`.
void X11Scene::Paint(xcb_window_t window, platform::Rect rect,
                     const std::function<std::uint32_t(int x, int y)>& value) {
    xcb_connection_t* c = connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    int bitsPerPixel = 0;
    int pad = 32;
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i) {
        if (formats[i].depth == depth()) {
            bitsPerPixel = formats[i].bits_per_pixel;
            pad = formats[i].scanline_pad;
        }
    }
    const int bytes = bitsPerPixel / 8;
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // The row length is rounded up to the scanline pad, for example 3 pixels at 24 bits per pixel
    // with a 32-bit pad gives (72+31)/32*32/8 = 12 bytes.
    const int stride = (rect.width * bitsPerPixel + pad - 1) / pad * pad / 8;
    // Strips small enough for a request without BIG-REQUESTS.
    const int rowsPerStrip = std::max(1, 200000 / stride);
    xcb_gcontext_t gc = gc_;
    for (int top = 0; top < rect.height; top += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, rect.height - top);
        std::vector<std::uint8_t> data(static_cast<std::size_t>(stride) * rows);
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < rect.width; ++col) {
                const std::uint32_t v = value(rect.x + col, rect.y + top + row);
                std::uint8_t* p = &data[static_cast<std::size_t>(row) * stride + col * bytes];
                for (int b = 0; b < bytes; ++b) {
                    // With LSB-first order, byte 0 gets the low byte, so 0x00RRGGBB in 4 bytes is
                    // stored as BB GG RR 00; MSB-first reverses this.
                    const int shift = 8 * (lsbFirst ? b : bytes - 1 - b);
                    p[b] = static_cast<std::uint8_t>(v >> shift);
                }
            }
        }
        // The context's IncludeInferiors mode lets a paint on the root also cover its child
        // windows.
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc,
                      static_cast<std::uint16_t>(rect.width), static_cast<std::uint16_t>(rows),
                      static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y + top), 0,
                      static_cast<std::uint8_t>(depth()), static_cast<std::uint32_t>(data.size()),
                      data.data());
    }
    Sync();
}

void X11Scene::Sync() {
    // A `GetInputFocus` reply is only sent after every earlier request on this connection has been
    // processed; the reply itself is discarded.
    WaitReply(xcb_get_input_focus_reply, connection(), xcb_get_input_focus(connection()));
}

std::optional<X11Scene::FrameExtents> X11Scene::WaitForFrame(xcb_window_t window) {
    const xcb_atom_t extentsAtom = Atom("_NET_FRAME_EXTENTS");
    // Each poll needs three things at once: four 32-bit extents (16 bytes, in left, right, top,
    // bottom order), a viewable map state and a reparented window.
    for (int i = 0; i < kPolls; ++i) {
        auto property = WaitReply(
            xcb_get_property_reply, connection(),
            xcb_get_property(connection(), 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4));
        auto attributes = WaitReply(xcb_get_window_attributes_reply, connection(),
                                    xcb_get_window_attributes(connection(), window));
        // Once a window manager has reparented the window into a frame, the topmost ancestor below
        // the root is that frame and no longer the window.
        const bool framed = TopAncestor(window) != window;
        if (property && xcb_get_property_value_length(property.get()) == 16 && attributes &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE && framed) {
            const auto* v =
                static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
            return FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]),
                                static_cast<int>(v[2]), static_cast<int>(v[3])};
        }
        // openbox owns WM_S0 a moment before it handles map requests, and a
        // request sent in between is lost: ask again.
        if (i % 20 == 19 && !framed && attributes &&
            attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
            xcb_map_window(connection(), window);
            // No reply is awaited for the map request, so it is flushed by hand.
            xcb_flush(connection());
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // After 500 polls of 10 ms each, which is about five seconds, no frame has appeared.
    return std::nullopt;
}

bool X11Scene::WaitForActive(xcb_window_t window) {
    const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
    return Eventually(
        [&] {
            auto property =
                WaitReply(xcb_get_property_reply, connection(),
                          xcb_get_property(connection(), 0, root(), active, XCB_ATOM_WINDOW, 0, 1));
            // The root's `_NET_ACTIVE_WINDOW` must hold exactly one window id, 4 bytes long, and
            // that id must equal `window`.
            return property && xcb_get_property_value_length(property.get()) == 4 &&
                   *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get())) ==
                       window;
        },
        kPolls * static_cast<int>(kPollInterval.count()));
}

// Walks up the parent chain with `QueryTree` until the parent is the root; a child of the root
// returns itself, the root returns itself (its parent is `XCB_NONE`), and a failed query returns
// `XCB_NONE`.
xcb_window_t X11Scene::TopAncestor(xcb_window_t window) {
    xcb_window_t current = window;
    while (true) {
        auto tree =
            WaitReply(xcb_query_tree_reply, connection(), xcb_query_tree(connection(), current));
        if (!tree) {
            return XCB_NONE;
        }
        if (tree->parent == root() || tree->parent == XCB_NONE) {
            return current;
        }
        current = tree->parent;
    }
}

void X11Scene::WarpPointer(int x, int y) {
    // A source window of `XCB_NONE` moves the pointer without condition, and the root as
    // destination makes x and y screen coordinates.
    xcb_warp_pointer(connection(), XCB_NONE, root(), 0, 0, 0, 0, static_cast<std::int16_t>(x),
                     static_cast<std::int16_t>(y));
    Sync();
}

std::uint32_t X11Scene::AllocColor(Rgb16 colour) {
    auto reply = WaitReply(xcb_alloc_color_reply, connection(),
                           xcb_alloc_color(connection(), screen_->default_colormap, colour.red,
                                           colour.green, colour.blue));
    // When no reply arrives, 0 is returned.
    return reply ? reply->pixel : 0;
}

// Reads the default colormap's entries for pixels 0 to count − 1, in that order; if the request
// fails, the returned vector is empty.
std::vector<X11Scene::Rgb16> X11Scene::QueryColors(int count) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
    }
    auto reply = WaitReply(xcb_query_colors_reply, connection(),
                           xcb_query_colors(connection(), screen_->default_colormap,
                                            static_cast<std::uint32_t>(count), pixels.data()));
    std::vector<Rgb16> colours;
    if (reply) {
        const xcb_rgb_t* rgb = xcb_query_colors_colors(reply.get());
        for (int i = 0; i < xcb_query_colors_colors_length(reply.get()); ++i) {
            colours.push_back({rgb[i].red, rgb[i].green, rgb[i].blue});
        }
    }
    return colours;
}

long long X11Scene::ResourcesOfProcess(pid_t pid) {
    xcb_connection_t* c = connection();
    // Client 0 asks for every client's id; the mask asks for its process.
    const xcb_res_client_id_spec_t all{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto ids = WaitReply(xcb_res_query_client_ids_reply, c, xcb_res_query_client_ids(c, 1, &all));
    if (!ids) {
        return -1;
    }
    long long total = 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem != 0;
         xcb_res_client_id_value_next(&it)) {
        // Entries with no value carry no process id and are skipped, as are clients of other
        // processes.
        if (xcb_res_client_id_value_value_length(it.data) < 1 ||
            static_cast<pid_t>(*xcb_res_client_id_value_value(it.data)) != pid) {
            continue;
        }
        auto resources = WaitReply(xcb_res_query_client_resources_reply, c,
                                   xcb_res_query_client_resources(c, it.data->spec.client));
        if (!resources) {
            return -1;
        }
        const xcb_res_type_t* types = xcb_res_query_client_resources_types(resources.get());
        for (int i = 0; i < xcb_res_query_client_resources_types_length(resources.get()); ++i) {
            // The counts of all resource types are summed over all matching clients; if no client
            // matches, the result is 0, and any failed query gives −1.
            total += types[i].count;
        }
    }
    return total;
}

} // namespace tavrel::test
