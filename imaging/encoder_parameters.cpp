/*
 * Parses the braced text form of a GUID into its 16 binary bytes and builds the one-parameter
 * block that asks for a JPEG quality. StringToGuid walks a shape template, checking each literal
 * character and decoding each XX pair, then reorders the bytes. Any mismatch gives the all-zero
 * Guid.
 */
#include "imaging/encoder_parameters.h"

#include <optional>

namespace tavrel::imaging {
namespace {

// Gives the value of one hex digit in either case, or nullopt for any other character.
std::optional<std::uint8_t> HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint8_t>(c - 'A' + 10);
    }
    return std::nullopt;
}

} // namespace

Guid StringToGuid(std::string_view text) {
    constexpr std::string_view kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    if (text.size() != kShape.size()) {
        return {};
    }
    // The hex pairs in the order they are written.
    std::array<std::uint8_t, 16> written{};
    std::size_t pair = 0;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] != 'X') {
            if (text[i] != kShape[i]) {
                return {};
            }
            continue;
        }
        const auto high = HexDigit(text[i]);
        // i + 1 stays in range: X runs in the shape have even length and end before the closing
        // brace.
        const auto low = HexDigit(text[i + 1]);
        if (!high || !low) {
            return {};
        }
        written[pair++] = static_cast<std::uint8_t>(*high << 4 | *low);
        // Skips the low digit just consumed.
        ++i;
    }
    // The first three groups are numbers stored least significant byte first.
    constexpr std::array<std::size_t, 16> kOrder = {3, 2, 1,  0,  5,  4,  7,  6,
                                                    8, 9, 10, 11, 12, 13, 14, 15};
    Guid guid{};
    // The first group's written bytes 0, 1, 2, 3 land at positions 3, 2, 1, 0; bytes 8 to 15 keep
    // their places.
    for (std::size_t i = 0; i < guid.size(); ++i) {
        guid[i] = written[kOrder[i]];
    }
    return guid;
}

EncoderParameters QualityParameters(std::int32_t quality) {
    EncoderParameters block;
    block.count = 1;
    // The identifier is parsed again on each call.
    block.guid = StringToGuid(kEncoderQuality);
    block.numberOfValues = 1;
    block.type = kEncoderParameterValueTypeLong;
    block.value = quality;
    return block;
}

} // namespace tavrel::imaging
