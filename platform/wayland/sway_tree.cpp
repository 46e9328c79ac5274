/*
 * Reads sway's window tree, given as JSON, with no connection to sway. EachNode walks tiled
 * ("nodes") and floating ("floating_nodes") children depth first. A view is any node with a
 * numeric pid, and views are found by their "id". VisibleWindows collects the workspaces other
 * than the scratchpad and gathers views in three passes, each one appending to the same list:
 * full-screen views, then floating views topmost first, then tiled views. FrameOf widens a view's
 * rect upward by its title bar. Both VisibleWindows and OuterRect use it, so both report the same
 * frame.
 */
#include "platform/wayland/sway_tree.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace tavrel::platform::sway {
namespace {

using nlohmann::json;

// A missing key, or one that is not an object, gives none. Missing coordinates inside the object
// read as 0.
std::optional<Rect> RectOf(const json& node, const char* key) {
    const auto it = node.find(key);
    if (it == node.end() || !it->is_object()) {
        return std::nullopt;
    }
    Rect rect{it->value("x", 0), it->value("y", 0), it->value("width", 0), it->value("height", 0)};
    return rect;
}

// A view is a node that shows a program's window: it has a pid.
bool IsView(const json& node) {
    return node.is_object() && node.contains("pid") && node["pid"].is_number();
}

WindowId IdOf(const json& node) {
    // A view without an id reads as 0, the same value FocusedWindow uses for "no window".
    return node.value("id", WindowId{0});
}

const json& Children(const json& node, const char* key) {
    // A static empty array lets callers loop over absent or malformed child lists without checks.
    // The returned reference stays valid for the whole program.
    static const json kNone = json::array();
    const auto it = node.find(key);
    return it != node.end() && it->is_array() ? *it : kNone;
}

void EachNode(const json& node, const std::function<void(const json&)>& visit) {
    // Pre-order: a node is visited before its children, and its tiled children before its floating
    // ones.
    visit(node);
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const json& child : Children(node, key)) {
            EachNode(child, visit);
        }
    }
}

const json* Find(const json& tree, WindowId window) {
    const json* found = nullptr;
    EachNode(tree, [&](const json& node) {
        // The first match in walk order wins; later nodes with the same id are ignored.
        if (found == nullptr && IsView(node) && IdOf(node) == window) {
            found = &node;
        }
    });
    return found;
}

bool Visible(const json& view) {
    return view.value("visible", false);
}

// A view's frame: the title bar is drawn above the rectangle sway reports
// for the view, and a window picked by its title bar is that window.
std::optional<Rect> FrameOf(const json& view) {
    auto rect = RectOf(view, "rect");
    const auto deco = RectOf(view, "deco_rect");
    // Example: rect y=30, height 500 and deco height 24 give y=6, height 524. Full-screen views,
    // and views without a title bar, keep their rect unchanged.
    if (rect && deco && deco->height > 0 && view.value("fullscreen_mode", 0) == 0) {
        rect->y -= deco->height;
        rect->height += deco->height;
    }
    return rect;
}

// Recurses only through "nodes". Floating children are left to AddFloating or to the caller, so no
// view is added twice in one pass.
void AddViews(const json& node, std::vector<WindowPlace>& out, bool fullscreenOnly) {
    if (IsView(node)) {
        const bool fullscreen = node.value("fullscreen_mode", 0) != 0;
        if (Visible(node) && fullscreen == fullscreenOnly) {
            if (const auto frame = FrameOf(node)) {
                out.push_back({IdOf(node), *frame});
            }
        }
    }
    for (const json& child : Children(node, "nodes")) {
        AddViews(child, out, fullscreenOnly);
    }
}

void AddFloating(const json& node, std::vector<WindowPlace>& out) {
    // sway lists a workspace's floating windows bottom first.
    const json& floating = Children(node, "floating_nodes");
    // Walking the list backwards puts the topmost floating window first.
    for (auto it = floating.rbegin(); it != floating.rend(); ++it) {
        AddViews(*it, out, false);
    }
    for (const json& child : Children(node, "nodes")) {
        AddFloating(child, out);
    }
}

} // namespace

std::vector<WindowPlace> VisibleWindows(const json& tree) {
    std::vector<WindowPlace> result;
    std::vector<const json*> workspaces;
    EachNode(tree, [&](const json& node) {
        // The scratchpad workspace is skipped by name, so none of its windows are listed.
        if (node.value("type", std::string()) == "workspace" &&
            node.value("name", "") != "__i3_scratch") {
            workspaces.push_back(&node);
        }
    });
    // Full-screen windows cover their output, floating ones included.
    for (const json* workspace : workspaces) {
        // First pass: full-screen views, whether tiled or floating. The workspace node itself is
        // no view, so AddViews only recurses into it.
        AddViews(*workspace, result, true);
        for (const json& floating : Children(*workspace, "floating_nodes")) {
            AddViews(floating, result, true);
        }
    }
    // Second pass: visible, non-full-screen floating views of every workspace.
    for (const json* workspace : workspaces) {
        AddFloating(*workspace, result);
    }
    for (const json* workspace : workspaces) {
        // Third pass: visible, non-full-screen tiled views.
        for (const json& child : Children(*workspace, "nodes")) {
            AddViews(child, result, false);
        }
    }
    return result;
}

WindowId FocusedWindow(const json& tree) {
    WindowId focused = 0;
    EachNode(tree, [&](const json& node) {
        // If several views are marked focused, the last one in walk order wins.
        if (IsView(node) && node.value("focused", false)) {
            focused = IdOf(node);
        }
    });
    return focused;
}

std::optional<Rect> OuterRect(const json& tree, WindowId window) {
    const json* node = Find(tree, window);
    if (node == nullptr) {
        return std::nullopt;
    }
    return FrameOf(*node);
}

std::optional<Rect> ContentRect(const json& tree, WindowId window) {
    const json* node = Find(tree, window);
    if (node == nullptr) {
        return std::nullopt;
    }
    const auto rect = RectOf(*node, "rect");
    const auto content = RectOf(*node, "window_rect");
    if (!rect || !content) {
        return std::nullopt;
    }
    // window_rect is relative to the view's rect. Example: rect (100, 50) with window_rect (2, 26,
    // 800, 600) gives (102, 76, 800, 600).
    return Rect{rect->x + content->x, rect->y + content->y, content->width, content->height};
}

} // namespace tavrel::platform::sway
