#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::ui {

// Reading numbers the way option fields and program files are read.
//
// A text is a number when, after blanks (spaces and tabs) around it, it is
// wholly: an optional "+" or "-", then digits with at most one decimal
// separator, with at least one digit ("12", "-3", "12.5", ".5", "5." and
// "0800" are numbers). The separator is the locale's, and a plain "." is taken
// as well, so "2,5" and "2.5" both read as 2.5 where the locale writes ",".
// Not numbers: an empty or blank text, letters anywhere ("12a"), thousands
// separators ("1,000" where the separator is "."), and the exponent form
// ("1e3"): option fields hold sizes, percentages, seconds and counters, where
// an "e" is a typing slip rather than a power of ten. A value beyond the range
// of a double (about 1.8e308) is not a number either; one too small for a
// double reads as 0.

// The text without the blanks (spaces and tabs) around it.
std::string_view TrimBlanks(std::string_view text);

// The decimal separator of the LC_NUMERIC locale in force: "." in the C
// locale, "," in many others. Read after the program has set its locale
// (QApplication does so at start).
std::string CurrentDecimalSeparator();

// The value of a text, or none when it is not a number.
std::optional<double> ParseNumber(std::string_view text, std::string_view decimalSeparator);

// The nearest whole number; a value exactly halfway goes to the even
// neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). Independent of the
// floating-point rounding mode.
double RoundHalfEven(double value);

// The value rounded half to even as a 16-bit or 32-bit integer; none when the
// rounded value lies outside the type's range, or for infinity and NaN
// (32767.5 rounds to 32768 and is no 16-bit integer; -32768.5 gives -32768).
std::optional<std::int16_t> ToInt16(double value);
std::optional<std::int32_t> ToInt32(double value);

// ParseNumber followed by ToInt16 / ToInt32: none for a text that is not a
// number and for a number out of range alike.
std::optional<std::int16_t> ParseInt16(std::string_view text, std::string_view decimalSeparator);
std::optional<std::int32_t> ParseInt32(std::string_view text, std::string_view decimalSeparator);

} // namespace tavrel::ui
