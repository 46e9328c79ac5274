#pragma once

#include <linux/input-event-codes.h>
#include <memory>
#include <string>

struct wl_display;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zxdg_output_manager_v1;

namespace tavrel::test {

// A pointer device of a test's own on a wlroots compositor (a headless one
// has none), driven over the virtual-pointer protocol. Every call returns
// once the compositor has handled it.
class VirtualPointer {
  public:
    // waylandDisplay: the compositor's socket (an absolute path or a name in
    // XDG_RUNTIME_DIR). Null (with a message on stderr) when the compositor
    // has no virtual-pointer or xdg-output support.
    static std::unique_ptr<VirtualPointer> Connect(const std::string& waylandDisplay);
    ~VirtualPointer();

    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    // Puts the pointer on the pixel at (x, y) in layout coordinates, across
    // all outputs (the layout as it was when the pointer connected).
    bool MoveTo(int x, int y);
    bool Press(int button = BTN_LEFT);
    bool Release(int button = BTN_LEFT);
    bool Click(int button = BTN_LEFT);

  private:
    VirtualPointer() = default;
    bool Button(int button, bool pressed);
    bool Finish();

    wl_display* display_ = nullptr;
    zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    // The layout's bounding box, which absolute motion spans.
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool moved_ = false;
};

} // namespace tavrel::test
