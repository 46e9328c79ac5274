#include "platform/wayland/sway_display.h"

#include "platform/wayland/screen_copier.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/sway_tree.h"

#include <algorithm>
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

std::vector<Rect> SwayDisplay::monitors() {
    // sway has no primary output: the one with the focus is where the user
    // works, and the one sway lists first stands for it otherwise.
    std::vector<Rect> result;
    const auto outputs = ipc_->Request(SwayIpc::Type::GetOutputs, "");
    if (outputs && outputs->is_array()) {
        for (const auto& output : *outputs) {
            if (!output.is_object() || !output.value("active", false) || !output.contains("rect")) {
                continue;
            }
            const auto& r = output["rect"];
            const Rect rect{r.value("x", 0), r.value("y", 0), r.value("width", 0),
                            r.value("height", 0)};
            if (rect.empty()) {
                continue;
            }
            result.push_back(rect);
            if (output.value("focused", false)) {
                std::rotate(result.begin(), result.end() - 1, result.end());
            }
        }
    }
    if (result.empty()) {
        for (const auto& output : copier_->outputs()) {
            result.push_back(output.layout);
        }
    }
    return result;
}

Rect SwayDisplay::primaryMonitor() {
    const std::vector<Rect> all = monitors();
    return all.empty() ? Rect{} : all.front();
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

void SwayDisplay::readScreenWithPointerThen(Rect area, PixelsRead done) {
    done(copier_->Read(area, /*withPointer=*/true));
}

} // namespace tavrel::platform
