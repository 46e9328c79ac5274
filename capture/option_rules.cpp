/*
 * Rules for the option text boxes, reading numbers with the current decimal separator. Each check
 * returns a FieldCorrection, which holds a message number, an icon and the text to put back, or
 * nothing. Quality and percent each have a lenient rule that accepts empty text and a stricter one
 * that restores a default. The remaining functions turn box text into values for the counter, the
 * sizes and the timer period.
 */
#include "capture/option_rules.h"

#include "capture/option_lists.h"
#include "ui/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavrel::capture {
namespace {

std::string Decimal(long long value) {
    return std::to_string(value);
}

FieldCorrection Reset(std::string text) {
    return {0, FieldCorrection::Icon::None, std::move(text)};
}

FieldCorrection MessageThenReset(int line, FieldCorrection::Icon icon, std::string text) {
    return {line, icon, std::move(text)};
}

bool IsBlank(std::string_view text) {
    // Only the empty string counts as blank. Any other text that does not read as a number draws
    // the message.
    return text.empty();
}

} // namespace

std::optional<double> ReadOptionNumber(std::string_view text) {
    return ui::ParseNumber(text, ui::CurrentDecimalSeparator());
}

std::optional<std::int32_t> ReadOptionWholeNumber(std::string_view text) {
    const auto value = ReadOptionNumber(text);
    if (!value) {
        return std::nullopt;
    }
    return ui::ToInt32(*value);
}

FieldCorrection QualityWhileTyping(std::string_view text) {
    // Over 100 is set to "100" and below 1 to "1", silently. Unreadable text shows a message and
    // restores 80. Empty text stays, so the box can be cleared before typing anew.
    if (const auto value = ReadOptionNumber(text)) {
        if (*value > 100) {
            return Reset("100");
        }
        if (*value < 1) {
            return Reset("1");
        }
        return {};
    }
    if (!IsBlank(text)) {
        return MessageThenReset(83, FieldCorrection::Icon::Information, "80");
    }
    return {};
}

FieldCorrection QualityOnLeave(std::string_view text) {
    const auto value = ReadOptionNumber(text);
    // Here values from 0 to 100 pass, and empty or unreadable text becomes 80.
    if (!value || *value > 100 || *value < 0) {
        return Reset("80");
    }
    return {};
}

std::optional<std::string> QualityStep(std::string_view text, int step) {
    // An empty or unreadable box has no value to step from: leave it alone.
    const auto value = ReadOptionNumber(text);
    if (!value) {
        return std::nullopt;
    }
    const double next = *value + step;
    // A step that would leave the range 1 to 100 gives none, and the box keeps its text. For
    // example, "100" plus 1 gives 101, which is refused.
    if (next < 1 || next > 100) {
        return std::nullopt;
    }
    // The step keeps fractions ("80.5" - 1 gives "79.5"); whole values print
    // without a decimal part.
    if (next == std::floor(next)) {
        return Decimal(static_cast<long long>(next));
    }
    char buffer[64];
    // to_chars writes '.', which is swapped for the current separator so that ReadOptionNumber
    // reads the text back.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, next).ptr;
    std::string out(buffer, end);
    const auto point = out.find('.');
    if (point != std::string::npos) {
        out.replace(point, 1, ui::CurrentDecimalSeparator());
    }
    return out;
}

FieldCorrection PercentWhileTyping(std::string_view text) {
    if (const auto value = ReadOptionNumber(text)) {
        // No upper limit applies, and anything below 1 becomes 100.
        if (*value < 1) {
            return Reset("100");
        }
        return {};
    }
    if (!IsBlank(text)) {
        return MessageThenReset(83, FieldCorrection::Icon::Information, "100");
    }
    return {};
}

FieldCorrection PercentOnLeave(std::string_view text) {
    const auto value = ReadOptionNumber(text);
    if (!value || *value < 1) {
        return Reset("100");
    }
    return {};
}

StartNumberResult StartNumberChanged(std::string_view text) {
    const auto value = ReadOptionNumber(text);
    if (!value) {
        // Unreadable text resets both the box and the counter to 0.
        return {"0", 0};
    }
    // Rounding is half to even: 2.5 gives 2 and 3.5 gives 4. Within range the text is left as
    // typed (none).
    const double whole = ui::RoundHalfEven(*value);
    // The counter is 16 bits: a number beyond it is pulled back to the limit
    // so that the box always shows the number the next capture will use.
    if (whole > 32767) {
        return {"32767", 32767};
    }
    if (whole < -32768) {
        return {"-32768", -32768};
    }
    return {std::nullopt, static_cast<std::int16_t>(whole)};
}

std::string FirstStartHeight(int width, int monitorWidth, int monitorHeight) {
    // Any side below 1 falls back to the height side of the default preset.
    if (width < 1 || monitorWidth < 1 || monitorHeight < 1) {
        return SplitPreset(kDefaultPreset).value_or(std::pair<std::string, std::string>{}).second;
    }
    // The height keeps the monitor's proportions, rounded by adding half the divisor. For width
    // 1024 on a 1920 × 1080 monitor: (2211840 + 1920) / 3840 = 576. The 64-bit product cannot
    // overflow.
    const std::int64_t height =
        (static_cast<std::int64_t>(width) * monitorHeight * 2 + monitorWidth) / (2 * monitorWidth);
    return Decimal(std::clamp<std::int64_t>(height, 1, kLargestSizeText));
}

std::optional<std::pair<std::string, std::string>> SplitPreset(std::string_view preset) {
    // The split is at the first 'x': "1024x768" gives "1024" and "768".
    const auto x = preset.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{std::string(preset.substr(0, x)), std::string(preset.substr(x + 1))};
}

FieldCorrection SizeOnLeave(std::string_view text, std::string_view preset, bool isWidth) {
    const auto value = ReadOptionNumber(text);
    // Values over the limit are cut to it silently. Values below 1 or unreadable text show error
    // 84 and restore the matching preset side, or no new text when the preset has no 'x'.
    if (value && *value > kLargestSizeText) {
        return Reset(Decimal(kLargestSizeText));
    }
    if (value && *value >= 1) {
        return {};
    }
    FieldCorrection correction{84, FieldCorrection::Icon::Error, std::nullopt};
    if (const auto sides = SplitPreset(preset)) {
        correction.newText = isWidth ? sides->first : sides->second;
    }
    return correction;
}

std::string SizeTextForFile(std::string_view text, std::string_view presetSide) {
    // Text that parses as a 16-bit whole number is kept as typed, oversize text becomes the limit,
    // and anything else becomes the preset's side.
    if (ui::ParseInt16(text, ui::CurrentDecimalSeparator())) {
        return std::string(text);
    }
    const auto value = ReadOptionNumber(text);
    if (value && *value > kLargestSizeText) {
        return Decimal(kLargestSizeText);
    }
    return std::string(presetSide);
}

FieldCorrection AutoSecondsChanged(std::string_view text) {
    if (IsBlank(text)) {
        return {};
    }
    const auto value = ReadOptionNumber(text);
    // Blank text is allowed. Negative or unreadable text shows an error and restores 5.
    if (!value || *value < 0) {
        return MessageThenReset(83, FieldCorrection::Icon::Error, "5");
    }
    return {};
}

std::optional<int> AutoCapturePeriodMs(std::string_view text) {
    const auto seconds = ReadOptionNumber(text);
    if (!seconds || *seconds < 0) {
        return std::nullopt;
    }
    // Seconds become milliseconds with half-even rounding, so "1.5" gives 1500. Anything above
    // 65535 ms gives none.
    const double ms = ui::RoundHalfEven(*seconds * 1000.0);
    if (ms > 65535) {
        return std::nullopt;
    }
    return static_cast<int>(ms);
}

} // namespace tavrel::capture
