/*
 * Reads numbers from text by checking a strict grammar by hand, rewriting the separator to "." and
 * handing the result to from_chars. It then rounds half to even and range-checks for 16-bit and
 * 32-bit integers; the Parse functions chain these steps.
 */
#include "ui/numbers.h"

#include <charconv>
#include <cmath>
#include <langinfo.h>
#include <limits>
#include <system_error>

namespace tavrel::ui {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Rounding comes before the range test, so 32767.4 gives 32767 while 32767.5 becomes 32768 and
// fails for int16_t.
template <typename Int> std::optional<Int> ToInteger(double value) {
    const double rounded = RoundHalfEven(value);
    // Written so that NaN fails as well.
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Int>::max()))) {
        return std::nullopt;
    }
    return static_cast<Int>(rounded);
}

} // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string CurrentDecimalSeparator() {
    const char* separator = nl_langinfo(RADIXCHAR);
    // A missing or empty answer falls back to "."; the text is copied out because later locale
    // calls may reuse the buffer behind the pointer.
    if (separator == nullptr || *separator == '\0') {
        return ".";
    }
    return separator;
}

std::optional<double> ParseNumber(std::string_view text, std::string_view decimalSeparator) {
    text = TrimBlanks(text);

    // The text is checked against the grammar here and rewritten with "." so
    // that from_chars, which ignores the locale, does the conversion; from_chars
    // alone would also take "inf", "nan" and hexadecimal forms.
    std::string plain;
    plain.reserve(text.size() + 1);
    std::size_t i = 0;
    // A "+" is checked but not copied, since from_chars takes no leading plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') {
            plain.push_back('-');
        }
        ++i;
    }
    bool anyDigit = false;
    bool separatorSeen = false;
    // When the value is out of range, this tells a value too large from one too small.
    bool wholePartNonZero = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain.push_back(c);
            anyDigit = true;
            wholePartNonZero = wholePartNonZero || (!separatorSeen && c != '0');
            ++i;
        } else if (!separatorSeen && c == '.') {
            plain.push_back('.');
            separatorSeen = true;
            ++i;
        } else if (!separatorSeen && !decimalSeparator.empty() &&
                   text.substr(i).starts_with(decimalSeparator)) {
            plain.push_back('.');
            separatorSeen = true;
            i += decimalSeparator.size();
        } else {
            return std::nullopt;
        }
    }
    // Rejects "", "-", "." and "+.".
    if (!anyDigit) {
        return std::nullopt;
    }

    double value = 0;
    const char* first = plain.data();
    const char* last = first + plain.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    // Out of range with a zero whole part means underflow: "0." followed by 400 zeros and a "1"
    // reads as 0 and keeps its sign. Any nonzero whole part means overflow and gives none.
    if (error == std::errc::result_out_of_range) {
        if (wholePartNonZero) {
            return std::nullopt;
        }
        return plain.front() == '-' ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

double RoundHalfEven(double value) {
    double wholePart = 0;
    // modf splits exactly, so a half is recognised without rounding error.
    const double fraction = std::modf(value, &wholePart);
    if (std::fabs(fraction) != 0.5) {
        return std::round(value);
    }
    return std::fmod(wholePart, 2.0) == 0.0 ? wholePart : wholePart + std::copysign(1.0, value);
}

std::optional<std::int16_t> ToInt16(double value) {
    return ToInteger<std::int16_t>(value);
}

std::optional<std::int32_t> ToInt32(double value) {
    return ToInteger<std::int32_t>(value);
}

std::optional<std::int16_t> ParseInt16(std::string_view text, std::string_view decimalSeparator) {
    const std::optional<double> value = ParseNumber(text, decimalSeparator);
    return value ? ToInt16(*value) : std::nullopt;
}

std::optional<std::int32_t> ParseInt32(std::string_view text, std::string_view decimalSeparator) {
    const std::optional<double> value = ParseNumber(text, decimalSeparator);
    return value ? ToInt32(*value) : std::nullopt;
}

} // namespace tavrel::ui
