/*
 * Works out the size a capture is written at from the resize options, and checks a size against
 * the writable limits. TargetSize reads the option texts with ReadOptionNumber and turns each side
 * into a whole number through Side; it does not apply the limits, which WithinWritableSize checks
 * separately.
 */
#include "capture/target_size.h"

#include "capture/option_rules.h"
#include "ui/numbers.h"

namespace tavrel::capture {
namespace {

// None when ui::ToInt32 gives no value for the side or the value is below 1, so a 0 % or negative
// percent fails the whole size.
std::optional<int> Side(double value) {
    const auto whole = ui::ToInt32(value);
    if (!whole || *whole < 1) {
        return std::nullopt;
    }
    return *whole;
}

} // namespace

std::optional<Size> TargetSize(Size source, bool resize, const Settings& settings) {
    if (!resize) {
        return source;
    }
    std::optional<int> width;
    std::optional<int> height;
    if (settings.resizeAbsolute) {
        const auto w = ReadOptionNumber(settings.width);
        const auto h = ReadOptionNumber(settings.height);
        // Either box holding no number fails the size; one good box is not used alone.
        if (!w || !h) {
            return std::nullopt;
        }
        width = Side(*w);
        height = Side(*h);
    } else {
        const auto percent = ReadOptionNumber(settings.percent);
        if (!percent) {
            return std::nullopt;
        }
        // Divide first, then multiply: 50 % of 1023 is 511.5, which goes to 512.
        width = Side(*percent / 100.0 * source.width);
        height = Side(*percent / 100.0 * source.height);
    }
    if (!width || !height) {
        return std::nullopt;
    }
    return Size{*width, *height};
}

bool WithinWritableSize(Size size) {
    return size.width <= kLargestSide && size.height <= kLargestSide &&
           static_cast<long long>(size.width) * size.height <= kLargestArea;
}

std::string WritableSizeText() {
    return "at most " + std::to_string(kLargestSide) + " pixels a side and " +
           std::to_string(kLargestArea) + " pixels in all";
}

} // namespace tavrel::capture
