#include "platform/wayland/sway_display.h"

#include "platform/wayland/screen_copier.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/sway_tree.h"

#include <limits>

namespace tavrel::platform {
namespace {

// Node ids count up from 1; this one stands for the whole layout.
constexpr WindowId kLayout = std::numeric_limits<WindowId>::max();
// Long enough for the two questions of one capture, short enough that a
// window moved by the user is seen where it is now.
constexpr auto kTreeLifetime = std::chrono::milliseconds(100);

} // namespace

std::unique_ptr<SwayDisplay> SwayDisplay::Connect(const std::string& swaySocket,
                                                  const std::string& waylandDisplay) {
    auto ipc = SwayIpc::Connect(swaySocket);
    if (!ipc) {
        return nullptr;
    }
    auto copier = ScreenCopier::Connect(waylandDisplay);
    if (!copier) {
        return nullptr;
    }
    return std::unique_ptr<SwayDisplay>(new SwayDisplay(std::move(ipc), std::move(copier)));
}

SwayDisplay::SwayDisplay(std::unique_ptr<SwayIpc> ipc, std::unique_ptr<ScreenCopier> copier)
    : ipc_(std::move(ipc)), copier_(std::move(copier)) {}

SwayDisplay::~SwayDisplay() = default;

WindowId SwayDisplay::root() const {
    return kLayout;
}

Rect SwayDisplay::primaryMonitor() {
    // sway has no primary output: the one with the focus is where the user
    // works, and the one the toolkit lists first stands for it otherwise.
    const auto outputs = ipc_->Request(SwayIpc::Type::GetOutputs, "");
    Rect first;
    if (outputs && outputs->is_array()) {
        for (const auto& output : *outputs) {
            if (!output.is_object() || !output.value("active", false) || !output.contains("rect")) {
                continue;
            }
            const auto& r = output["rect"];
            const Rect rect{r.value("x", 0), r.value("y", 0), r.value("width", 0),
                            r.value("height", 0)};
            if (output.value("focused", false)) {
                return rect;
            }
            if (first.empty()) {
                first = rect;
            }
        }
    }
    if (first.empty()) {
        for (const auto& output : copier_->outputs()) {
            return output.layout;
        }
    }
    return first;
}

const nlohmann::json& SwayDisplay::Tree() {
    const auto now = std::chrono::steady_clock::now();
    if (tree_.is_null() || now - treeTime_ > kTreeLifetime) {
        auto answer = ipc_->Request(SwayIpc::Type::GetTree, "");
        tree_ = answer ? std::move(*answer) : nlohmann::json();
        treeTime_ = now;
    }
    return tree_;
}

WindowId SwayDisplay::activeWindow() {
    treeTime_ = {}; // the focus of now, not of a moment ago
    return sway::FocusedWindow(Tree());
}

std::optional<Rect> SwayDisplay::outerRect(WindowId window) {
    if (window == kLayout) {
        return primaryMonitor();
    }
    return sway::OuterRect(Tree(), window);
}

std::optional<Rect> SwayDisplay::clientRect(WindowId window) {
    if (window == kLayout) {
        return primaryMonitor();
    }
    return sway::ContentRect(Tree(), window);
}

std::vector<WindowPlace> SwayDisplay::windows() {
    treeTime_ = {};
    return sway::VisibleWindows(Tree());
}

std::optional<GrabbedPixels> SwayDisplay::readScreen(Rect area) {
    return copier_->Read(area);
}

} // namespace tavrel::platform
