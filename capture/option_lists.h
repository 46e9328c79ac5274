#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrel::capture {

// Entries of the option lists, in the order the lists show them.
inline constexpr std::array<std::string_view, 5> kFormats = {"JPG", "PNG", "BMP", "GIF", "TIF"};
inline constexpr std::array<std::string_view, 5> kFilters = {
    "Bicubic", "Bilinear", "Nearest Neighbor", "Bicubic +", "Bilinear +"};
inline constexpr std::array<std::string_view, 5> kPresetSizes = {"640x480", "800x600", "1024x768",
                                                                 "1280x960", "1280x1024"};
inline constexpr std::array<std::string_view, 21> kHotkeyNames = {
    "F1",       "F2",       "F3",       "F4",       "F5",       "F6",       "F7",
    "F8",       "F9",       "F10",      "F11",      "F12",      "Numpad 1", "Numpad 2",
    "Numpad 3", "Numpad 4", "Numpad 5", "Numpad 6", "Numpad 7", "Numpad 8", "Numpad 9"};

inline constexpr std::string_view kDefaultFormat = "JPG";
inline constexpr std::string_view kDefaultFilter = "Bilinear +";
inline constexpr std::string_view kDefaultPreset = "1024x768";

// How a capture is resampled when it is resized. The numbers are the ones
// the configuration and the filter list have always used.
enum class InterpolationMode : std::int16_t {
    Unset = 0,
    Bilinear = 3,
    Bicubic = 4,
    NearestNeighbor = 5,
    HighQualityBilinear = 6,
    HighQualityBicubic = 7,
};

// The mode a filter entry names; none for a text that names no filter.
std::optional<InterpolationMode> InterpolationModeFor(std::string_view filter);

} // namespace tavrel::capture
