// The item capture of the real program, driven as a user drives it: the
// picker it opens on a later start's command, its target dragged with
// pointer input sent through the X server, under a window manager. What the
// capture must leave out is the program's own: the outline drawn around the
// window and the picker itself, also where the window beneath is slow to
// repaint what they covered.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/platform/x11_scene.h"
#include "tests/support/eventually.h"

#include <QImage>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <xcb/xtest.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;
using platform::Rect;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr std::uint32_t kWindowColour = 0x3050C0;
constexpr std::uint32_t kOutlineGreen = 0x00FF00;

// A window over the whole screen without a background, as most programs'
// windows are: where something over it goes away, the server leaves what was
// shown until the window's program repaints, which this one does only a while
// after each exposure, like a busy program. Runs on a connection and thread of
// its own.
class SlowWindow {
  public:
    SlowWindow(const std::string& display, int width, int height, std::uint32_t colour)
        : c_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(c_) != 0 || pipe2(stop_, O_CLOEXEC) != 0) {
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0,
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
        // Full screen, as a maximised window without decorations, and kept
        // below other windows: the picker opens over it.
        const xcb_atom_t state[] = {Atom("_NET_WM_STATE_FULLSCREEN"), Atom("_NET_WM_STATE_BELOW")};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_STATE"),
                            XCB_ATOM_ATOM, 32, 2, state);
        gc_ = xcb_generate_id(c_);
        xcb_create_gc(c_, gc_, window_, XCB_GC_FOREGROUND, &colour);
        area_ = {0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
        xcb_map_window(c_, window_);
        xcb_flush(c_);
        thread_ = std::thread([this] { Serve(); });
    }

    ~SlowWindow() {
        if (thread_.joinable()) {
            const char stop = 0;
            (void)!write(stop_[1], &stop, 1);
            thread_.join();
        }
        if (stop_[0] >= 0) {
            close(stop_[0]);
            close(stop_[1]);
        }
        xcb_disconnect(c_); // takes the window and the GC with it
    }

    SlowWindow(const SlowWindow&) = delete;
    SlowWindow& operator=(const SlowWindow&) = delete;

    bool ok() const { return thread_.joinable(); }

  private:
    xcb_atom_t Atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    void Serve() {
        pollfd fds[] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        while (poll(fds, 2, -1) >= 0 && (fds[1].revents & POLLIN) == 0) {
            bool exposed = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                exposed |= (event->response_type & 0x7f) == XCB_EXPOSE;
                std::free(event);
            }
            if (!exposed) {
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            xcb_poly_fill_rectangle(c_, window_, gc_, 1, &area_);
            xcb_flush(c_);
        }
    }

    xcb_connection_t* c_;
    int stop_[2] = {-1, -1};
    xcb_window_t window_ = XCB_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    xcb_rectangle_t area_{};
    std::thread thread_;
};

class ItemPick : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = TestDisplay::Start(
            {.width = kScreenWidth, .height = kScreenHeight, .windowManager = true});
        ASSERT_TRUE(display_);
        program_ = std::make_unique<ProgramUnderTest>(*display_);
        fs::create_directories(captures());
        capture::Settings settings;
        settings.outputDir = captures().string();
        settings.language = "Portugues";
        settings.format = "PNG";
        settings.resizeItem = capture::kClear;
        ASSERT_TRUE(persist::SaveConfigFile(program_->folder() / "config.ini", settings).ok());
        ASSERT_TRUE(program_->Start());
        scene_ = X11Scene::Connect(display_->name());
        ASSERT_TRUE(scene_);
        main_ = static_cast<xcb_window_t>(std::stoul(program_->window()));
    }

    // Opens the picker by a later start's command; its window.
    xcb_window_t OpenPicker() {
        const auto asked = program_->RunAgain({"--capture", "item"});
        EXPECT_EQ(asked.status, 0) << asked.err;
        xcb_window_t picker = XCB_NONE;
        Eventually([&] {
            picker = ShownPicker();
            return picker != XCB_NONE && scene_->TopAncestor(picker) != picker;
        });
        return picker;
    }

    // The picker while it is shown.
    xcb_window_t ShownPicker() {
        const auto found =
            program_->Query({"xdotool", "search", "--onlyvisible", "--name", "^Target$"});
        return found && !found->empty() ? static_cast<xcb_window_t>(std::stoul(*found)) : XCB_NONE;
    }

    // A window's rectangle on the screen, border included.
    Rect RectOf(xcb_window_t window) {
        xcb_connection_t* c = scene_->connection();
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        auto* origin = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, scene_->root(), 0, 0), nullptr);
        Rect rect;
        if (geometry != nullptr && origin != nullptr) {
            const int border = geometry->border_width;
            rect = {origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                    geometry->height + 2 * border};
        }
        std::free(geometry);
        std::free(origin);
        return rect;
    }

    // A window with the frame the window manager drew around it.
    Rect FrameOf(xcb_window_t window) { return RectOf(scene_->TopAncestor(window)); }

    // The middle of the picker's target: the smallest of the windows of
    // their own that its controls have.
    platform::Point Target(xcb_window_t picker) {
        xcb_connection_t* c = scene_->connection();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, picker), nullptr);
        Rect target;
        for (int i = 0; tree != nullptr && i < xcb_query_tree_children_length(tree); ++i) {
            const Rect rect = RectOf(xcb_query_tree_children(tree)[i]);
            if (target.empty() || rect.width * rect.height < target.width * target.height) {
                target = rect;
            }
        }
        std::free(tree);
        return {target.x + target.width / 2, target.y + target.height / 2};
    }

    // A pointer event as from a device, seen by the program before the next.
    void FakeInput(std::uint8_t type, std::uint8_t detail, platform::Point at = {}) {
        xcb_test_fake_input(scene_->connection(), type, detail, XCB_CURRENT_TIME, scene_->root(),
                            static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), 0);
        scene_->Sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    // Presses on the picker's target and drags it to a point.
    void DragTarget(xcb_window_t picker, platform::Point to) {
        const platform::Point from = Target(picker);

        FakeInput(XCB_MOTION_NOTIFY, 0, from);
        FakeInput(XCB_BUTTON_PRESS, 1);
        for (int step = 1; step <= 8; ++step) {
            FakeInput(XCB_MOTION_NOTIFY, 0,
                      {from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
        }
    }

    // The colour the screen shows at a point now.
    std::uint32_t ScreenPixel(platform::Point at) {
        xcb_connection_t* c = scene_->connection();
        auto* image =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, scene_->root(),
                                              static_cast<std::int16_t>(at.x),
                                              static_cast<std::int16_t>(at.y), 1, 1, ~0u),
                                nullptr);
        std::uint32_t pixel = 0xFFFFFFFF;
        if (image != nullptr && xcb_get_image_data_length(image) >= 4) {
            std::memcpy(&pixel, xcb_get_image_data(image), 4);
            pixel &= 0xFFFFFF;
        }
        std::free(image);
        return pixel;
    }

    // Asks the window manager to close a window, as its close button does.
    void CloseByWindowManager(xcb_window_t window) {
        xcb_connection_t* c = scene_->connection();
        const char name[] = "_NET_CLOSE_WINDOW";
        auto* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom != nullptr ? atom->atom : XCB_NONE;
        message.data.data32[1] = 2; // from a pager, as a user's click
        std::free(atom);
        xcb_send_event(c, 0, scene_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        scene_->Sync();
    }

    fs::path captures() const { return program_->home() / "captures"; }
    bool NothingWritten() const { return fs::is_empty(captures()); }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<ProgramUnderTest> program_;
    std::unique_ptr<X11Scene> scene_;
    xcb_window_t main_ = XCB_NONE;
};

TEST_F(ItemPick, WindowOverTheWholeScreenIsCapturedWithoutOutlineOrPicker) {
    // Out of the way: only the picker is to be over the window.
    ASSERT_EQ(display_->Run({"xdotool", "windowminimize", "--sync", program_->window()}), 0);
    SlowWindow window(display_->name(), kScreenWidth, kScreenHeight, kWindowColour);
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(Eventually([&] { return ScreenPixel({500, 400}) == kWindowColour; }));
    const xcb_window_t picker = OpenPicker();
    ASSERT_NE(picker, XCB_NONE) << "no picker";
    const Rect frame = FrameOf(picker);
    // A point of the window well away from the picker.
    const platform::Point to{frame.x + frame.width / 2 < kScreenWidth / 2 ? 800 : 200,
                             frame.y + frame.height / 2 < kScreenHeight / 2 ? 600 : 150};
    DragTarget(picker, to);
    // At the screen's edges the outline lies inside the window.
    ASSERT_TRUE(Eventually([&] {
        return ScreenPixel({2, kScreenHeight / 2}) == kOutlineGreen;
    })) << "no outline";
    FakeInput(XCB_BUTTON_RELEASE, 1);

    const fs::path file = captures() / "Screenshot0.png";
    ASSERT_TRUE(Eventually([&] { return fs::exists(file); })) << "no capture was written";
    const QImage image =
        QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.width(), kScreenWidth);
    ASSERT_EQ(image.height(), kScreenHeight);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t pixel = image.pixel(x, y) & 0xFFFFFF;
            if (pixel != kWindowColour) {
                char text[64];
                std::snprintf(text, sizeof text, "pixel %d,%d is %06X", x, y, pixel);
                FAIL() << text << " (picker at " << frame.x << "," << frame.y << ")";
            }
        }
    }
}

TEST_F(ItemPick, PickerOpensBesideTheMainWindow) {
    struct Case {
        const char* name;
        int mainX; // where the main window's frame goes; -1: against the right edge
        bool pickerRight;
    };
    for (const Case& c :
         {Case{"room on the right", 40, true}, Case{"at the right edge", -1, false}}) {
        SCOPED_TRACE(c.name);
        const Rect before = FrameOf(main_);
        const int x = c.mainX >= 0 ? c.mainX : kScreenWidth - before.width;
        ASSERT_EQ(display_->Run({"xdotool", "windowmove", "--sync", program_->window(),
                                 std::to_string(x), "120"}),
                  0);
        // The window manager puts the frame there, give or take its border.
        ASSERT_TRUE(Eventually([&] { return std::abs(FrameOf(main_).x - x) <= 2; }));
        const xcb_window_t picker = OpenPicker();
        ASSERT_NE(picker, XCB_NONE) << "no picker";
        const Rect main = FrameOf(main_);
        Rect frame;
        // The window manager may place it a moment after mapping it.
        Eventually([&] {
            frame = FrameOf(picker);
            return c.pickerRight ? frame.x >= main.x + main.width : frame.x + frame.width <= main.x;
        });
        const int gap =
            c.pickerRight ? frame.x - (main.x + main.width) : main.x - (frame.x + frame.width);
        EXPECT_GE(gap, 0) << "over the main window";
        EXPECT_LE(gap, 40) << "far from the main window";
        EXPECT_EQ(frame.y, main.y);
        CloseByWindowManager(picker);
        ASSERT_TRUE(Eventually([&] { return ShownPicker() == XCB_NONE; }));
    }
}

TEST_F(ItemPick, EscapeClosesThePickerAndCancelsThePick) {
    for (const bool dragging : {false, true}) {
        SCOPED_TRACE(dragging ? "during a drag" : "before a drag");
        const xcb_window_t picker = OpenPicker();
        ASSERT_NE(picker, XCB_NONE) << "no picker";
        ASSERT_EQ(display_->Run({"xdotool", "windowactivate", "--sync", std::to_string(picker)}),
                  0);
        const Rect main = FrameOf(main_);
        if (dragging) {
            DragTarget(picker, {main.x + main.width / 2, main.y + main.height / 2});
            ASSERT_TRUE(Eventually([&] {
                return ScreenPixel({main.x - 3, main.y + main.height / 2}) == kOutlineGreen;
            })) << "no outline";
        }
        ASSERT_EQ(display_->Run({"xdotool", "key", "Escape"}), 0);
        EXPECT_TRUE(Eventually([&] { return ShownPicker() == XCB_NONE; })) << "the picker stayed";
        if (dragging) {
            EXPECT_NE(ScreenPixel({main.x - 3, main.y + main.height / 2}), kOutlineGreen)
                << "the outline stayed";
            FakeInput(XCB_BUTTON_RELEASE, 1);
        }
        // Time for a capture that should not come.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(NothingWritten());
    }
}

} // namespace
} // namespace tavrel::test
