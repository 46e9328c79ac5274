#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavrel::capture {

// What an option field's rule asks of the window: an optional message box
// (shown first) and an optional new text for the field.
struct FieldCorrection {
    enum class Icon { None, Information, Error };
    int messageLine = 0; // language line of the message, 0 for none
    Icon icon = Icon::None;
    std::optional<std::string> newText;

    bool changes() const { return messageLine != 0 || newText.has_value(); }
    friend bool operator==(const FieldCorrection&, const FieldCorrection&) = default;
};

// Reads an option text as a number: the whole text, blanks around it allowed,
// with the locale's decimal separator or ".". Empty text is not a number.
std::optional<double> ReadOptionNumber(std::string_view text);
// The value taken to the nearest whole number, halves to even; none when the
// text is no number or the value does not fit 32 bits.
std::optional<std::int32_t> ReadOptionWholeNumber(std::string_view text);

// JPEG quality box.
FieldCorrection QualityWhileTyping(std::string_view text);
FieldCorrection QualityOnLeave(std::string_view text);
// The text after the "-" (-1) or "+" (+1) button; none when nothing changes.
std::optional<std::string> QualityStep(std::string_view text, int step);

// Percent box.
FieldCorrection PercentWhileTyping(std::string_view text);
FieldCorrection PercentOnLeave(std::string_view text);

// Start number box: the correction and the counter it sets.
struct StartNumberResult {
    std::optional<std::string> newText;
    std::int16_t counter = 0;
};
StartNumberResult StartNumberChanged(std::string_view text);

// The most a width or height box takes: the configuration file holds each as
// a 16-bit number, and no larger picture can be written anyway.
inline constexpr int kLargestSizeText = 32767;

// Width or height box on leaving it: a text that is no number or below 1
// brings the message and that side of the preset entry; a number above
// kLargestSizeText becomes that.
FieldCorrection SizeOnLeave(std::string_view text, std::string_view preset, bool isWidth);
// What the configuration file stores for a width or height box's text: the
// text itself when the file's reader takes it back, else what the box's own
// rule would make of it (presetSide for no number, kLargestSizeText for too
// large a number). A box left mid-typing, or still holding a text when the
// file is written, could otherwise stop every later start.
std::string SizeTextForFile(std::string_view text, std::string_view presetSide);
// The height box's text at a first start (no configuration file): the
// default width's picture in the shape of the primary monitor, rounded to the
// nearest pixel, so that the first standard capture is not squeezed (1024 by
// 576 on a 16:9 screen). The default preset's height where the monitor's size
// is unknown.
std::string FirstStartHeight(int width, int monitorWidth, int monitorHeight);
// "1280x960" → {"1280", "960"}; none without an "x".
std::optional<std::pair<std::string, std::string>> SplitPreset(std::string_view preset);

// Seconds box of the automatic capture, on every change.
FieldCorrection AutoSecondsChanged(std::string_view text);
// The timer period for a seconds text; none for an empty text or one that
// does not fit the timer (at most 65535 ms).
std::optional<int> AutoCapturePeriodMs(std::string_view text);

} // namespace tavrel::capture
