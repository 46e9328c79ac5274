#include "imaging/encoders.h"

#include "imaging/bmp_writer.h"
#include "imaging/vips_runtime.h"

#include <algorithm>
#include <map>
#include <string>

namespace tavrel::imaging {
namespace {

struct EncoderSpec {
    EncoderInfo info;
    const char* suffix;    // what libvips is asked for
    const char* vipsSaver; // the saver it has to name; null: written here
};

// The identifiers and patterns of the encoders users and files have always
// seen, in their familiar order.
const EncoderSpec kEncoders[] = {
    {{StringToGuid("{557CF400-1A04-11D3-9A73-0000F81EF32E}"), Codec::Bmp, "*.BMP;*.DIB;*.RLE"},
     ".bmp",
     nullptr},
    {{StringToGuid("{557CF401-1A04-11D3-9A73-0000F81EF32E}"), Codec::Jpeg,
      "*.JPG;*.JPEG;*.JPE;*.JFIF"},
     ".jpg",
     "jpegsave_target"},
    {{StringToGuid("{557CF402-1A04-11D3-9A73-0000F81EF32E}"), Codec::Gif, "*.GIF"},
     ".gif",
     "gifsave_target"},
    {{StringToGuid("{557CF405-1A04-11D3-9A73-0000F81EF32E}"), Codec::Tiff, "*.TIF;*.TIFF"},
     ".tif",
     "tiffsave_target"},
    {{StringToGuid("{557CF406-1A04-11D3-9A73-0000F81EF32E}"), Codec::Png, "*.PNG"},
     ".png",
     "pngsave_target"},
};

bool SaverInstalled(const EncoderSpec& spec) {
    if (spec.vipsSaver == nullptr) {
        return true;
    }
    // The lookup answers with a class name; the saver is called by nickname.
    const char* saverClass = vips_foreign_find_save_target(spec.suffix);
    if (saverClass == nullptr) {
        // A failed lookup leaves its message behind for the next error.
        vips_error_clear();
        return false;
    }
    const char* nickname = vips_nickname_find(g_type_from_name(saverClass));
    return nickname != nullptr && std::string_view(nickname) == spec.vipsSaver;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

const std::map<std::string, int>& PatternIndex() {
    static const std::map<std::string, int> index = [] {
        std::map<std::string, int> patterns;
        const auto& encoders = InstalledEncoders();
        for (std::size_t i = 0; i < encoders.size(); ++i) {
            std::string_view list = encoders[i].patterns;
            while (!list.empty()) {
                const auto end = list.find(';');
                patterns.emplace(Upper(list.substr(0, end)), static_cast<int>(i));
                list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
            }
        }
        return patterns;
    }();
    return index;
}

} // namespace

const std::vector<EncoderInfo>& InstalledEncoders() {
    static const std::vector<EncoderInfo> encoders = [] {
        std::vector<EncoderInfo> installed;
        if (StartVips()) {
            for (const auto& spec : kEncoders) {
                if (SaverInstalled(spec)) {
                    installed.push_back(spec.info);
                }
            }
        }
        return installed;
    }();
    return encoders;
}

std::optional<int> EncoderForPattern(std::string_view pattern) {
    const auto& index = PatternIndex();
    const auto found = index.find(Upper(pattern));
    if (found == index.end()) {
        return std::nullopt;
    }
    return found->second;
}

namespace {

// Metadata is stripped: a screen capture has no camera data to keep, and an
// EXIF block would only add bytes.
vips::VOption* SaveOptions(Codec codec, int quality) {
    vips::VOption* options = vips::VImage::option()->set("strip", true);
    switch (codec) {
    case Codec::Bmp:
        break;
    case Codec::Jpeg:
        // libjpeg treats quality 0 as 1; libvips refuses it.
        options->set("Q", std::max(quality, 1));
        break;
    case Codec::Png:
        // zlib level 2 with the "up" filter: as small as what other capture
        // tools write at level 2 with adaptive filters, in about half the time.
        options->set("compression", 2)->set("filter", VIPS_FOREIGN_PNG_FILTER_UP);
        break;
    case Codec::Gif:
        // Higher efforts and dithering cost seconds on a full screen and make
        // flat window areas noisy.
        options->set("effort", 1)->set("dither", 0.0);
        break;
    case Codec::Tiff:
        options->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW);
        break;
    }
    return options;
}

} // namespace

void Encode(const vips::VImage& image, Codec codec, int quality, FileSink& sink) {
    switch (codec) {
    case Codec::Bmp:
        WriteBmp(image, sink);
        return;
    case Codec::Jpeg:
        image.jpegsave_target(sink.Target(), SaveOptions(codec, quality));
        return;
    case Codec::Png:
        image.pngsave_target(sink.Target(), SaveOptions(codec, quality));
        return;
    case Codec::Gif:
        image.gifsave_target(sink.Target(), SaveOptions(codec, quality));
        return;
    case Codec::Tiff:
        image.tiffsave_target(sink.Target(), SaveOptions(codec, quality));
        return;
    }
}

void EncodeAndDrop(const vips::VImage& image, Codec codec, int quality) {
    switch (codec) {
    case Codec::Bmp:
        // Written here in one pass: nothing of the library's to ready.
        return;
    case Codec::Jpeg:
        (void)image.jpegsave_buffer(SaveOptions(codec, quality));
        return;
    case Codec::Png:
        (void)image.pngsave_buffer(SaveOptions(codec, quality));
        return;
    case Codec::Gif:
        (void)image.gifsave_buffer(SaveOptions(codec, quality));
        return;
    case Codec::Tiff:
        (void)image.tiffsave_buffer(SaveOptions(codec, quality));
        return;
    }
}

} // namespace tavrel::imaging
