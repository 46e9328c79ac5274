/*
 * Drives a pointer device of the test's own on a wlroots compositor over the virtual-pointer
 * protocol. Connect binds the virtual-pointer manager, the xdg-output manager and every wl_output
 * in one roundtrip, then asks each output for its logical box in a second. It keeps only the
 * bounding box of those boxes and lets the outputs go. MoveTo turns layout coordinates into
 * absolute motion over that box, and every request ends with Finish, which closes the frame and
 * waits on a roundtrip.
 */
#include "tests/support/virtual_pointer.h"

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace tavrel::test {
namespace {

// One output's logical box in layout coordinates, filled in by the xdg-output events.
struct OutputBox {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Globals {
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    std::vector<OutputBox> outputs;
};

// Binds version 1 of each interface it uses; every other global is ignored.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        globals->outputManager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Only the wl_output is known now; its box comes later from its xdg_output.
        globals->outputs.push_back(
            {static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1))});
    }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnLogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* box = static_cast<OutputBox*>(data);
    box->x = x;
    box->y = y;
}

void OnLogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto* box = static_cast<OutputBox*>(data);
    box->width = width;
    box->height = height;
}

// The listener needs an entry for every event; only the logical position and size are used.
void OnDone(void*, zxdg_output_v1*) {}
void OnName(void*, zxdg_output_v1*, const char*) {}
void OnDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kOutputListener = {OnLogicalPosition, OnLogicalSize, OnDone, OnName,
                                                 OnDescription};

std::uint32_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast keeps the low 32 bits, so the millisecond count wraps about every 49.7 days.
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Absolute motion is a fraction of the layout's extent that wlroots turns
// back into layout coordinates by a multiplication, which may land a hair
// short of the integer aimed at and so on the pixel before it. Aiming a
// fraction of a pixel past the pixel's corner keeps it on the right pixel;
// 1/256 is the smallest step the compositor can pass on to clients (wl_fixed),
// so they see the integer position.
constexpr std::uint32_t kSubpixels = 256;

} // namespace

std::unique_ptr<VirtualPointer> VirtualPointer::Connect(const std::string& waylandDisplay) {
    std::unique_ptr<VirtualPointer> pointer(new VirtualPointer);
    pointer->display_ = wl_display_connect(waylandDisplay.c_str());
    if (pointer->display_ == nullptr) {
        std::fprintf(stderr, "VirtualPointer: cannot connect to %s\n", waylandDisplay.c_str());
        return nullptr;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(pointer->display_);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(pointer->display_);
    // Outputs that come later would reach a listener whose data is gone.
    wl_registry_destroy(registry);
    pointer->manager_ = globals.manager;
    pointer->outputManager_ = globals.outputManager;
    // All three are needed: without outputs the layout box would have no extent.
    const bool usable =
        globals.manager != nullptr && globals.outputManager != nullptr && !globals.outputs.empty();
    if (usable) {
        for (auto& box : globals.outputs) {
            box.xdgOutput =
                zxdg_output_manager_v1_get_xdg_output(globals.outputManager, box.output);
            zxdg_output_v1_add_listener(box.xdgOutput, &kOutputListener, &box);
        }
        // This roundtrip delivers each output's position and size into its OutputBox; the vector
        // is not resized meanwhile, so the box pointers given to the listeners stay valid.
        wl_display_roundtrip(pointer->display_);
        // Example: outputs 1920x1080 at 0,0 and 1280x1024 at 1920,0 give left 0, top 0, width
        // 3200, height 1080.
        int left = INT_MAX;
        int top = INT_MAX;
        int right = INT_MIN;
        int bottom = INT_MIN;
        for (const auto& box : globals.outputs) {
            left = std::min(left, box.x);
            top = std::min(top, box.y);
            right = std::max(right, box.x + box.width);
            bottom = std::max(bottom, box.y + box.height);
        }
        pointer->left_ = left;
        pointer->top_ = top;
        pointer->width_ = right - left;
        pointer->height_ = bottom - top;
        // A null seat leaves the choice of seat to the compositor.
        pointer->pointer_ =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, nullptr);
    }
    for (auto& box : globals.outputs) {
        if (box.xdgOutput != nullptr) {
            zxdg_output_v1_destroy(box.xdgOutput);
        }
        wl_output_destroy(box.output);
    }
    // On either failure the unique_ptr's destructor releases whatever was bound and disconnects.
    if (!usable) {
        std::fprintf(stderr, "VirtualPointer: the compositor offers no virtual pointer or no "
                             "output layout\n");
        return nullptr;
    }
    if (!pointer->Finish()) {
        std::fprintf(stderr, "VirtualPointer: the compositor refused the pointer\n");
        return nullptr;
    }
    return pointer;
}

VirtualPointer::~VirtualPointer() {
    if (pointer_ != nullptr) {
        zwlr_virtual_pointer_v1_destroy(pointer_);
    }
    if (manager_ != nullptr) {
        zwlr_virtual_pointer_manager_v1_destroy(manager_);
    }
    if (outputManager_ != nullptr) {
        zxdg_output_manager_v1_destroy(outputManager_);
    }
    if (display_ != nullptr) {
        // This roundtrip makes the destroy requests reach the compositor before the connection
        // closes.
        wl_display_roundtrip(display_);
        wl_display_disconnect(display_);
    }
}

bool VirtualPointer::MoveTo(int x, int y) {
    // Accepted x runs from left_ to left_ + width_ - 1, and y likewise.
    if (x < left_ || y < top_ || x >= left_ + width_ || y >= top_ + height_) {
        std::fprintf(stderr, "VirtualPointer: %d,%d is outside the layout\n", x, y);
        return false;
    }
    // Example: left_ 0, width_ 1920 and x 100 give px 25601 over an extent of 491520, which maps
    // back to 100.0039, on pixel 100.
    const auto px = static_cast<std::uint32_t>(x - left_) * kSubpixels + 1;
    const auto py = static_cast<std::uint32_t>(y - top_) * kSubpixels + 1;
    const auto extentX = static_cast<std::uint32_t>(width_) * kSubpixels;
    const auto extentY = static_cast<std::uint32_t>(height_) * kSubpixels;
    // The first motion of a new device only makes it the seat's pointer: the
    // client under it sees the position with the second.
    const int motions = moved_ ? 1 : 2;
    for (int i = 0; i < motions; ++i) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, NowMs(), px, py, extentX, extentY);
        if (!Finish()) {
            return false;
        }
    }
    moved_ = true;
    return true;
}

bool VirtualPointer::Press(int button) {
    return Button(button, true);
}

bool VirtualPointer::Release(int button) {
    return Button(button, false);
}

// The release is sent only when the press went through.
bool VirtualPointer::Click(int button) {
    return Press(button) && Release(button);
}

bool VirtualPointer::Button(int button, bool pressed) {
    // button is a Linux input event code, BTN_LEFT by default.
    zwlr_virtual_pointer_v1_button(pointer_, NowMs(), static_cast<std::uint32_t>(button),
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                           : WL_POINTER_BUTTON_STATE_RELEASED);
    return Finish();
}

// The frame closes the group of events just sent, and the roundtrip returns once the compositor
// has handled them; false means the connection failed.
bool VirtualPointer::Finish() {
    if (pointer_ != nullptr) {
        zwlr_virtual_pointer_v1_frame(pointer_);
    }
    return wl_display_roundtrip(display_) >= 0;
}

} // namespace tavrel::test
