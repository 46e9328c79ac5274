#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrel::imaging {

// A 16-byte identifier in the byte order of its binary form: the first three
// groups little-endian, the last eight bytes as written.
using Guid = std::array<std::uint8_t, 16>;

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits in either case).
// Any other text gives the all-zero identifier.
Guid StringToGuid(std::string_view text);

// The JPEG quality parameter and the value type it is given in.
inline constexpr std::string_view kEncoderQuality = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";
inline constexpr std::uint32_t kEncoderParameterValueTypeLong = 4;

// The parameter block handed to SaveToFile: a count and one parameter, 32
// bytes, little-endian. The last field holds the value itself; the 4-byte
// slot that once took the value's address cannot hold a 64-bit one.
struct EncoderParameters {
    std::uint32_t count = 0;
    Guid guid{};
    std::uint32_t numberOfValues = 0;
    std::uint32_t type = 0;
    std::int32_t value = 0;
};
static_assert(sizeof(EncoderParameters) == 32);
static_assert(offsetof(EncoderParameters, guid) == 4);
static_assert(offsetof(EncoderParameters, numberOfValues) == 20);
static_assert(offsetof(EncoderParameters, type) == 24);
static_assert(offsetof(EncoderParameters, value) == 28);

// The block that asks the JPEG encoder for a quality (0 to 100).
EncoderParameters QualityParameters(std::int32_t quality);

} // namespace tavrel::imaging
