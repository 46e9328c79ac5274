/*
 * Maps a filter entry to its mode by position: kModes lines up index by index with kFilters, so
 * reordering either list means reordering the other.
 */
#include "capture/option_lists.h"

namespace tavrel::capture {

std::optional<InterpolationMode> InterpolationModeFor(std::string_view filter) {
    static constexpr std::array<InterpolationMode, kFilters.size()> kModes = {
        InterpolationMode::Bicubic, InterpolationMode::Bilinear, InterpolationMode::NearestNeighbor,
        InterpolationMode::HighQualityBicubic, InterpolationMode::HighQualityBilinear};
    for (std::size_t i = 0; i < kFilters.size(); ++i) {
        if (kFilters[i] == filter) {
            return kModes[i];
        }
    }
    return std::nullopt;
}

} // namespace tavrel::capture
