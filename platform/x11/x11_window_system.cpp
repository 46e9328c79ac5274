#include "platform/x11/x11_window_system.h"

#include "platform/x11/x11_pointer_positions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <xcb/xcb.h>

namespace tavrel::platform {
namespace {

constexpr auto kWindowManagerTime = std::chrono::seconds(1);
constexpr auto kPollInterval = std::chrono::milliseconds(2);

xcb_connection_t* ToolkitConnection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// A round trip on the toolkit's own connection: the server handles one
// client's requests in order, so the reply comes after all that went before.
void WaitForServer() {
    xcb_connection_t* c = ToolkitConnection();
    if (c == nullptr) {
        return;
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The window's ancestor that is a child of the root: the window manager's
// frame, or the window itself where none framed it.
xcb_window_t TopAncestor(xcb_connection_t* c, xcb_window_t window) {
    for (int depth = 0; depth < 16; ++depth) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (tree == nullptr) {
            return XCB_NONE;
        }
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE) {
            return window;
        }
        window = parent;
    }
    return XCB_NONE;
}

bool Viewable(xcb_connection_t* c, xcb_window_t window) {
    auto* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    // A frame destroyed meanwhile shows nothing either.
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

class X11WindowSystem final : public WindowSystem {
  public:
    std::unique_ptr<PointerPositions> WatchPointer(WId window) override {
        return std::make_unique<X11PointerPositions>(window);
    }

    void ProcessPendingEvents() override {
        QCoreApplication::processEvents();
        WaitForServer();
        // What the server did meanwhile (exposures of windows just uncovered)
        // arrives now; the repaints it asks for go out and are waited for too.
        QCoreApplication::processEvents();
        WaitForServer();
    }

    void HideFromScreen(QWidget& window) override {
        xcb_connection_t* c = ToolkitConnection();
        // Found while shown: a window manager may give the window back to the
        // root once it is hidden.
        const xcb_window_t top = c != nullptr && window.isVisible()
                                     ? TopAncestor(c, static_cast<xcb_window_t>(window.winId()))
                                     : XCB_NONE;
        window.hide();
        ProcessPendingEvents();
        if (top == XCB_NONE) {
            return;
        }
        // The window manager takes the frame away in its own time, after the
        // window is gone: waited for, within a bound.
        const auto end = std::chrono::steady_clock::now() + kWindowManagerTime;
        while (Viewable(c, top) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(kPollInterval);
        }
    }
};

} // namespace

std::unique_ptr<WindowSystem> MakeX11WindowSystem() {
    return std::make_unique<X11WindowSystem>();
}

} // namespace tavrel::platform
