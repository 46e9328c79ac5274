#pragma once

#include "platform/display.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

// Reading sway's window tree (the answer to GET_TREE): no connection needed,
// so it is tested on recorded trees.
namespace tavrel::platform::sway {

// The windows (views) shown now, topmost first: full-screen windows, then
// the floating ones from the top of their stack down, then the tiled ones.
// Windows on workspaces not shown are left out.
std::vector<WindowPlace> VisibleWindows(const nlohmann::json& tree);
// The view that has the focus; 0 when none has (an empty workspace).
WindowId FocusedWindow(const nlohmann::json& tree);
// A view's frame (title bar and border included) and its content.
std::optional<Rect> OuterRect(const nlohmann::json& tree, WindowId window);
std::optional<Rect> ContentRect(const nlohmann::json& tree, WindowId window);

} // namespace tavrel::platform::sway
