#pragma once

#include "imaging/encoder_parameters.h"
#include "imaging/file_sink.h"

#include <optional>
#include <string_view>
#include <vector>
#include <vips/vips8>

namespace tavrel::imaging {

enum class Codec { Bmp, Jpeg, Gif, Tiff, Png };

struct EncoderInfo {
    Guid clsid;
    Codec codec;
    std::string_view patterns; // ";"-separated file-name patterns, as listed to users
};

// The encoders this program can use here, in a fixed order; an encoder's
// index is its position. Those whose libvips saver is missing are left out.
const std::vector<EncoderInfo>& InstalledEncoders();

// The index of the encoder that lists the pattern, letter case ignored.
std::optional<int> EncoderForPattern(std::string_view pattern);

// Encodes the 8-bit sRGB image into the sink. JPEG takes the quality (0 to
// 100); the others ignore it. Throws vips::VError when encoding or writing
// fails; the sink tells which.
void Encode(const vips::VImage& image, Codec codec, int quality, FileSink& sink);

// Encodes as Encode would and drops the result: the saver's code and buffers
// are then ready for the next Encode.
void EncodeAndDrop(const vips::VImage& image, Codec codec, int quality);

} // namespace tavrel::imaging
