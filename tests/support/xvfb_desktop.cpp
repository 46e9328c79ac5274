// The test desktop on Xvfb with openbox: windows and the pointer set up on a
// connection of the test's own (X11Scene), the screen read back with a plain
// GetImage on that connection. Its nested form runs openbox and the program
// inside Xephyr, so that keys typed on Xvfb come from a keyboard.
#include "platform/x11/hotkey_keysyms.h"
#include "platform/x11/x11_backend.h"
#include "tests/platform/x11_scene.h"
#include "tests/support/test_desktop.h"
#include "tests/support/test_display.h"
#include "tests/triggers/nested_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace tavrel::test {
namespace {

using platform::Rect;

// A folder of its own, gone with its owner.
class ScratchFolder {
  public:
    // mkdtemp fills in the X's in place; when it fails path_ stays empty, which StartInside
    // reports as Xephyr not starting.
    ScratchFolder() {
        char pattern[] = "/tmp/tavrel-xephyr-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        }
    }
    // The error_code overload keeps remove_all from throwing in a destructor.
    ~ScratchFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The keysym of a capture key, 0 for none.
platform::x11::Keysym KeysymOf(std::int32_t keyCode) {
    // F keys and keypad digits are counted on from F1 and KP_1: F12 is kKeysymF1 + 11, keypad 3 is
    // kKeysymKp1 + 2.
    if (const int f = platform::FunctionKeyOf(keyCode); f != 0) {
        return platform::x11::kKeysymF1 + static_cast<platform::x11::Keysym>(f - 1);
    }
    if (const int digit = platform::KeypadDigitOf(keyCode); digit != 0) {
        return platform::x11::kKeysymKp1 + static_cast<platform::x11::Keysym>(digit - 1);
    }
    return 0;
}

// Both the Xvfb and the Xephyr kinds: when nested_ is set, name_, the scene, the backend and
// xdotool point at Xephyr, while server_ stays the outer Xvfb.
class XvfbTestDesktop final : public TestDesktop {
  public:
    static std::unique_ptr<TestDesktop> Start(const std::vector<Monitor>& monitors) {
        return StartOn(monitors, false);
    }
    static std::unique_ptr<TestDesktop> StartNested(const std::vector<Monitor>& monitors) {
        return StartOn(monitors, true);
    }

    // The X screen is as large as the monitors' bottom-right extent: 1920x1080 at 0,0 and
    // 1280x1024 at 1920,0 give 3200x1080. Nested, Xvfb gets neither openbox nor the monitors;
    // StartInside sets them up inside Xephyr.
    static std::unique_ptr<TestDesktop> StartOn(const std::vector<Monitor>& monitors, bool nested) {
        TestDisplay::Options options{.windowManager = !nested};
        int right = 0;
        int bottom = 0;
        for (const Monitor& monitor : monitors) {
            // Any scale but 1 fails the whole start.
            if (monitor.scale != 1) {
                std::fprintf(stderr, "XvfbDesktop: X11 monitors have no scale\n");
                return nullptr;
            }
            right = std::max(right, monitor.layout.x + monitor.layout.width);
            bottom = std::max(bottom, monitor.layout.y + monitor.layout.height);
            if (!nested) {
                options.monitors.push_back(monitor.layout);
            }
        }
        options.width = right;
        options.height = bottom;
        std::unique_ptr<XvfbTestDesktop> desktop(new XvfbTestDesktop);
        // monitors_ keeps the caller's list, as monitors() reports it.
        desktop->monitors_ = monitors;
        desktop->server_ = TestDisplay::Start(options);
        if (!desktop->server_) {
            return nullptr;
        }
        // name_ is the Xvfb display until StartInside replaces it with Xephyr's.
        desktop->name_ = desktop->server_->name();
        if (nested && !desktop->StartInside(right, bottom)) {
            return nullptr;
        }
        // The scene connects to name_, so when nested it creates and reads windows inside Xephyr.
        desktop->scene_ = X11Scene::Connect(desktop->name_);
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
        // The frame keeps place's corner and grows by the extents: 200x100 content with left 1,
        // right 1, top 20, bottom 4 gives a 202x124 frame.
        const auto extents = scene_->WaitForFrame(window);
        if (!extents) {
            return std::nullopt;
        }
        // A name shown twice now maps to the newer window.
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
        // Format 32 with source 2 and the current time, sent to the root with the substructure
        // masks so that a window manager selecting substructure redirect there receives it.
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

    // As from a device (XTEST), not a warp: programs follow a drag by the
    // motion a hand makes.
    bool MovePointer(platform::Point at) override {
        // Detail 0 makes the motion absolute on the root; coordinates are cut to the 16 bits X11
        // carries.
        xcb_test_fake_input(scene_->connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME,
                            scene_->root(), static_cast<std::int16_t>(at.x),
                            static_cast<std::int16_t>(at.y), 0);
        scene_->Sync();
        return true;
    }

    std::optional<Picture> ReadScreen(Rect area) override {
        xcb_connection_t* c = scene_->connection();
        // area is in root coordinates; the plane mask ~0u asks for every bit plane.
        platform::x11::XcbPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, scene_->root(),
                          static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                          static_cast<std::uint16_t>(area.width),
                          static_cast<std::uint16_t>(area.height), ~0u),
            nullptr));
        const auto size =
            static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
        // At depth 24 Z_PIXMAP data has 32 bits per pixel, so a full picture needs width*height*4
        // bytes; another depth or a shorter reply gives nothing.
        if (!image || image->depth != 24 ||
            static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < size * 4) {
            return std::nullopt;
        }
        Picture picture{area.width, area.height, std::vector<std::uint32_t>(size)};
        // With 4-byte pixels the rows need no padding, so the bytes copy straight into
        // row-after-row pixels.
        std::memcpy(picture.pixels.data(), xcb_get_image_data(image.get()), size * 4);
        for (std::uint32_t& pixel : picture.pixels) {
            // The top byte is cleared so pixels compare as 0x00RRGGBB.
            pixel &= 0xffffff;
        }
        return picture;
    }

    // The backend is made for name_, so when nested it talks to Xephyr.
    platform::Backend MakeBackend() override { return platform::MakeX11Backend(name_); }

    bool typesAsAKeyboard() const override { return nested_ != nullptr; }

    // Alt+F12, for one, becomes keydown Alt_L, key F12, keyup Alt_L.
    bool TypeChord(platform::Chord chord) override {
        const std::string key = KeysymName(chord.key);
        if (key.empty()) {
            return false;
        }
        // Alt by its keysym: xdotool's "alt+" modifier does not reach
        // Xephyr's keyboard as a key.
        std::vector<std::string> commands = {"key", key};
        if (chord.alt) {
            commands = {"keydown", "Alt_L", "key", key, "keyup", "Alt_L"};
        }
        // Nested, the keys go through NestedDisplay; otherwise xdotool runs through server_ on the
        // Xvfb display.
        if (nested_) {
            nested_->Type(commands);
        } else {
            commands.insert(commands.begin(), "xdotool");
            if (server_->Run(commands) != 0) {
                return false;
            }
        }
        scene_->Sync();
        return true;
    }

    bool PressPointer(bool down) override {
        // Button 1 wherever the pointer is; the window and position are not used for a button.
        xcb_test_fake_input(scene_->connection(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        scene_->Sync();
        return true;
    }

    std::optional<ProgramProcess::Desktop> ProgramDesktop() override {
        // windowShown counts the program as up once any visible window of its pid has a title
        // starting with Tavrel Screenshot.
        return ProgramProcess::Desktop{
            .environment = DisplayEntries(name_),
            .windowShown =
                [this](pid_t pid) {
                    for (const ProgramView& view : ProgramWindows(pid)) {
                        if (view.title.starts_with("Tavrel Screenshot")) {
                            return true;
                        }
                    }
                    return false;
                },
            // A loaded machine may take long to show it.
            .windowWaitMs = 60000};
    }

    // The windows with the program's _NET_WM_PID that are viewable, where
    // the server says they are on the root.
    std::vector<ProgramView> ProgramWindows(pid_t pid) override {
        std::vector<ProgramView> views;
        std::string ids;
        // xdotool prints matching ids one per line in decimal; a non-zero status gives an empty
        // list.
        if (Xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}, &ids) != 0) {
            return views;
        }
        xcb_connection_t* c = scene_->connection();
        std::istringstream lines(ids);
        for (std::string id; std::getline(lines, id);) {
            const auto window = static_cast<xcb_window_t>(std::stoul(id));
            const auto geometry =
                platform::x11::WaitReply(xcb_get_geometry_reply, c, xcb_get_geometry(c, window));
            // Translating the window's 0,0 to the root gives its content corner on the screen, the
            // frame left out; get_geometry gives the content size.
            const auto corner = platform::x11::WaitReply(
                xcb_translate_coordinates_reply, c,
                xcb_translate_coordinates(c, window, scene_->root(), 0, 0));
            std::string title;
            // A window that went between the search and these queries has a missing reply and is
            // skipped.
            if (!geometry || !corner || Xdotool({"getwindowname", id}, &title) != 0) {
                continue;
            }
            // xdotool ends the name with a newline, which is dropped.
            if (!title.empty() && title.back() == '\n') {
                title.pop_back();
            }
            views.push_back(
                {title, {corner->dst_x, corner->dst_y, geometry->width, geometry->height}});
        }
        return views;
    }

    // A passive grab of the same key and modifiers on the root, which is
    // where a program takes a key for itself, makes the test's own grab
    // fail.
    std::optional<bool> HoldsChord(platform::Chord chord) override {
        xcb_connection_t* c = scene_->connection();
        const xcb_keycode_t key = KeycodeOf(KeysymOf(chord.key));
        // No keysym, or a keysym on no keycode, leaves nothing to grab, so the answer is unknown.
        if (key == 0) {
            return std::nullopt;
        }
        // Alt is taken as Mod1; the grab asks for this exact modifier set.
        const std::uint16_t modifiers = chord.alt ? XCB_MOD_MASK_1 : 0;
        const platform::x11::XcbError error(
            xcb_request_check(c, xcb_grab_key_checked(c, 0, scene_->root(), modifiers, key,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        // BadAccess means another client already grabs this key and modifiers; any other error
        // leaves the question open.
        if (error) {
            return error->error_code == XCB_ACCESS ? std::optional<bool>(true) : std::nullopt;
        }
        // The grab succeeded, so no one held the chord; it is released at once so the test does
        // not keep it.
        xcb_ungrab_key(c, key, scene_->root(), modifiers);
        scene_->Sync();
        return false;
    }

  private:
    XvfbTestDesktop() = default;

    // Xephyr as a window of the display just started, its screen as large
    // as the display, with the monitors and openbox inside it.
    bool StartInside(int width, int height) {
        // Xephyr runs as a window on server_ and writes into scratch_; its screen is width by
        // height, the monitors' extent.
        nested_ = std::make_unique<NestedDisplay>(
            *server_, scratch_.path(), std::to_string(width) + "x" + std::to_string(height));
        // An empty scratch path means mkdtemp failed.
        if (scratch_.path().empty() || !nested_->ready()) {
            std::fprintf(stderr, "XephyrDesktop: Xephyr did not start\n");
            return false;
        }
        name_ = nested_->name();
        // As on Xvfb, the first monitor takes over the one output (Xephyr
        // calls it "default"), whose own monitor then goes.
        for (std::size_t i = 0; i < monitors_.size(); ++i) {
            const Rect& m = monitors_[i].layout;
            const std::string geometry =
                std::to_string(m.width) + "/" + std::to_string(m.width * 254 / 960) + "x" +
                std::to_string(m.height) + "/" + std::to_string(m.height * 254 / 960) + "+" +
                std::to_string(m.x) + "+" + std::to_string(m.y);
            const std::string name = (i == 0 ? "*monitor" : "monitor") + std::to_string(i);
            if (nested_->Run(
                    {"xrandr", "--setmonitor", name, geometry, i == 0 ? "default" : "none"}) != 0) {
                std::fprintf(stderr, "XephyrDesktop: xrandr cannot make monitor %zu\n", i);
                return false;
            }
        }
        nested_->Spawn({"openbox", "--sm-disable"});
        // openbox publishes _NET_SUPPORTING_WM_CHECK once it manages windows.
        const bool managed = Eventually(
            [&] {
                std::string out;
                nested_->Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &out);
                return out.find("window id") != std::string::npos;
            },
            20000);
        if (!managed) {
            std::fprintf(stderr, "XephyrDesktop: openbox did not start\n");
        }
        return managed;
    }

    // Runs xdotool on the display the program and the scene use.
    int Xdotool(const std::vector<std::string>& arguments, std::string* out = nullptr) {
        // server_->Run sets DISPLAY to Xvfb; env overrides it with name_, so xdotool talks to
        // Xephyr when nested.
        std::vector<std::string> argv = {"env", "DISPLAY=" + name_, "xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return server_->Run(argv, out);
    }

    xcb_keycode_t KeycodeOf(platform::x11::Keysym keysym) {
        if (keysym == 0) {
            return 0;
        }
        xcb_connection_t* c = scene_->connection();
        const xcb_setup_t* setup = xcb_get_setup(c);
        // Keycodes span min to max inclusive: 8 to 255 gives 248, within the 8-bit count the
        // request takes.
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        const auto mapping =
            platform::x11::WaitReply(xcb_get_keyboard_mapping_reply, c,
                                     xcb_get_keyboard_mapping(c, setup->min_keycode, count));
        if (!mapping || mapping->keysyms_per_keycode == 0) {
            return 0;
        }
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
        // The keysyms form a flat table, keysyms_per_keycode to a keycode, so index i belongs to
        // min_keycode + i / per: with 7 per keycode, min 8 and i 30, keycode 12. The first keycode
        // with the keysym in any column wins.
        for (int i = 0; i < length; ++i) {
            if (syms[i] == keysym) {
                return static_cast<xcb_keycode_t>(setup->min_keycode +
                                                  i / mapping->keysyms_per_keycode);
            }
        }
        return 0;
    }

    // Gone last: Xephyr wrote its display number there.
    ScratchFolder scratch_;
    // The outer Xvfb; xdotool runs go through it even when nested.
    std::unique_ptr<TestDisplay> server_;
    std::unique_ptr<NestedDisplay> nested_; // on the server; what it started goes with it
    std::string name_;                      // the display the program and the scene use
    std::unique_ptr<X11Scene> scene_;       // declared after the servers: closed first
    // Shown windows by the test's name for them.
    std::map<std::string, xcb_window_t> windows_;
};

} // namespace

// No scales, and any number may start in one process; the Xephyr kind below is the same.
DesktopKind XvfbDesktop() {
    return {"Xvfb", false, false, XvfbTestDesktop::Start};
}

DesktopKind XephyrDesktop() {
    return {"Xephyr", false, false, XvfbTestDesktop::StartNested};
}

} // namespace tavrel::test
