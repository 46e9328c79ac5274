// The test desktop on Xvfb with openbox: windows and the pointer set up on a
// connection of the test's own (X11Scene), the screen read back with a plain
// GetImage on that connection.
#include "platform/x11/x11_backend.h"
#include "tests/platform/x11_scene.h"
#include "tests/support/test_desktop.h"
#include "tests/support/test_display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <xcb/xcb.h>

namespace tavrel::test {
namespace {

using platform::Rect;

class XvfbTestDesktop final : public TestDesktop {
  public:
    static std::unique_ptr<TestDesktop> Start(const std::vector<Monitor>& monitors) {
        TestDisplay::Options options{.windowManager = true};
        int right = 0;
        int bottom = 0;
        for (const Monitor& monitor : monitors) {
            if (monitor.scale != 1) {
                std::fprintf(stderr, "XvfbDesktop: X11 monitors have no scale\n");
                return nullptr;
            }
            right = std::max(right, monitor.layout.x + monitor.layout.width);
            bottom = std::max(bottom, monitor.layout.y + monitor.layout.height);
            options.monitors.push_back(monitor.layout);
        }
        options.width = right;
        options.height = bottom;
        std::unique_ptr<XvfbTestDesktop> desktop(new XvfbTestDesktop);
        desktop->monitors_ = monitors;
        desktop->server_ = TestDisplay::Start(options);
        if (!desktop->server_) {
            return nullptr;
        }
        desktop->scene_ = X11Scene::Connect(desktop->server_->name());
        if (!desktop->scene_) {
            return nullptr;
        }
        return desktop;
    }

    bool pointerInEveryCopy() const override { return false; }

    std::optional<Shown> ShowWindow(const std::string& name, std::uint32_t colour,
                                    Rect place) override {
        // At depth 24 a pixel value is its colour.
        const xcb_window_t window = scene_->CreateWindow({.rect = place, .background = colour});
        const auto extents = scene_->WaitForFrame(window);
        if (!extents) {
            return std::nullopt;
        }
        windows_[name] = window;
        return Shown{name,
                     {place.x, place.y, place.width + extents->left + extents->right,
                      place.height + extents->top + extents->bottom}};
    }

    bool CloseWindow(const std::string& name) override {
        const auto found = windows_.find(name);
        if (found == windows_.end()) {
            return false;
        }
        scene_->Destroy(found->second);
        scene_->Sync();
        windows_.erase(found);
        return true;
    }

    bool Focus(const std::string& name) override {
        const auto found = windows_.find(name);
        if (found == windows_.end()) {
            return false;
        }
        // As a pager asks the window manager: _NET_ACTIVE_WINDOW, source 2.
        xcb_connection_t* c = scene_->connection();
        const char* atomName = "_NET_ACTIVE_WINDOW";
        platform::x11::XcbPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(atomName)), atomName),
            nullptr));
        if (!atom) {
            return false;
        }
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = found->second;
        event.type = atom->atom;
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, scene_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        scene_->Sync();
        return scene_->WaitForActive(found->second);
    }

    bool MovePointer(platform::Point at) override {
        scene_->WarpPointer(at.x, at.y);
        return true;
    }

    std::optional<Picture> ReadScreen(Rect area) override {
        xcb_connection_t* c = scene_->connection();
        platform::x11::XcbPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, scene_->root(),
                          static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                          static_cast<std::uint16_t>(area.width),
                          static_cast<std::uint16_t>(area.height), ~0u),
            nullptr));
        const auto size =
            static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
        if (!image || image->depth != 24 ||
            static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < size * 4) {
            return std::nullopt;
        }
        Picture picture{area.width, area.height, std::vector<std::uint32_t>(size)};
        std::memcpy(picture.pixels.data(), xcb_get_image_data(image.get()), size * 4);
        for (std::uint32_t& pixel : picture.pixels) {
            pixel &= 0xffffff;
        }
        return picture;
    }

    platform::Backend MakeBackend() override { return platform::MakeX11Backend(server_->name()); }

  private:
    XvfbTestDesktop() = default;
    std::unique_ptr<TestDisplay> server_;
    std::unique_ptr<X11Scene> scene_; // declared after the server: closed first
    std::map<std::string, xcb_window_t> windows_;
};

} // namespace

DesktopKind XvfbDesktop() {
    return {"Xvfb", false, false, XvfbTestDesktop::Start};
}

} // namespace tavrel::test
