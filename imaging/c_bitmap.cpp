#include "imaging/c_bitmap.h"

#include "imaging/encoders.h"
#include "imaging/file_sink.h"
#include "imaging/image.h"
#include "imaging/picture_import.h"
#include "imaging/vips_runtime.h"

#include <algorithm>

namespace tavrel::imaging {
namespace {

// What GDI+ wrote when no quality was asked for.
constexpr int kDefaultJpegQuality = 75;

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= VIPS_MAX_COORD && height <= VIPS_MAX_COORD;
}

// The quality the block asks for, the default without one, or none when the
// block holds anything but a single quality value.
std::optional<int> QualityFrom(const EncoderParameters* parameters) {
    if (parameters == nullptr || parameters->count == 0) {
        return kDefaultJpegQuality;
    }
    if (parameters->count != 1 || parameters->guid != StringToGuid(kEncoderQuality) ||
        parameters->numberOfValues != 1 || parameters->type != kEncoderParameterValueTypeLong ||
        parameters->value < 0 || parameters->value > 100) {
        return std::nullopt;
    }
    return parameters->value;
}

// The encoder list, empty when it cannot be read.
const std::vector<EncoderInfo>& EncodersOrNone() noexcept {
    static const std::vector<EncoderInfo> none;
    try {
        return InstalledEncoders();
    } catch (...) {
        return none;
    }
}

} // namespace

cBitmap::cBitmap(ErrorHandler onError) : status_(std::move(onError)) {
    // The first bitmap starts libvips and reads the encoder list for the
    // whole program; the others find both ready.
    const Status started = Guarded(Status::GdiplusNotInitialized, [] {
        return StartVips() && !InstalledEncoders().empty() ? Status::Ok
                                                           : Status::GdiplusNotInitialized;
    });
    if (started != Status::Ok) {
        status_.Check(started);
    }
}

cBitmap::~cBitmap() = default;

void cBitmap::SetErrorHandler(ErrorHandler onError) {
    status_.setHandler(std::move(onError));
}

ImageHandle cBitmap::Handle() const {
    return image_.get();
}

Status cBitmap::CreateFromPicture(const capture::CapturedPicture& picture) {
    return Created(Guarded(Status::GenericError, [&] {
        if (!StartVips()) {
            return Status::GdiplusNotInitialized;
        }
        if (!CanImport(picture)) {
            return Status::InvalidParameter;
        }
        image_ = std::make_shared<Image>(ImportPicture(picture), kPixelFormat32bppRGB);
        return Status::Ok;
    }));
}

Status cBitmap::CreateFromScan0(int width, int height, std::int32_t pixelFormat) {
    return Created(Guarded(Status::GenericError, [&] {
        if (!StartVips()) {
            return Status::GdiplusNotInitialized;
        }
        if (!SizeAllowed(width, height) ||
            (pixelFormat != kPixelFormat24bppRGB && pixelFormat != kPixelFormat32bppRGB)) {
            return Status::InvalidParameter;
        }
        // Nothing is allocated: black is computed where it is still showing
        // when the image is encoded.
        auto black = vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3));
        image_ = std::make_shared<Image>(AsScreenImage(black), pixelFormat);
        return Status::Ok;
    }));
}

Status cBitmap::Created(Status creation) {
    if (creation != Status::Ok) {
        image_.reset();
    }
    status_.Check(creation);
    // The format and size are read back after every creation, as the
    // library this class stands in for did; without an image both readings
    // fail as well, so CurErr ends with their status.
    const Status reading = image_ ? Status::Ok : Status::InvalidParameter;
    pixelFormat_ = image_ ? image_->pixelFormat : 0;
    status_.Check(reading);
    width_ = image_ ? image_->pixels.width() : 0;
    height_ = image_ ? image_->pixels.height() : 0;
    status_.Check(reading);
    return creation;
}

int cBitmap::ExtensionExists(std::string_view pattern) const {
    try {
        return EncoderForPattern(pattern).value_or(-1);
    } catch (...) {
        return -1;
    }
}

std::optional<Guid> cBitmap::EncoderClsid(int index) const {
    const auto& encoders = EncodersOrNone();
    if (index < 0 || static_cast<std::size_t>(index) >= encoders.size()) {
        return std::nullopt;
    }
    return encoders[static_cast<std::size_t>(index)].clsid;
}

Guid cBitmap::StringToGuid(std::string_view text) {
    return imaging::StringToGuid(text);
}

Status cBitmap::SaveToFile(const std::string& path, const Guid& encoderClsid,
                           const EncoderParameters* parameters) {
    return status_.Check(
        Guarded(Status::GenericError, [&] { return Save(path, encoderClsid, parameters); }));
}

Status cBitmap::SaveToDescriptor(int descriptor, const Guid& encoderClsid,
                                 const EncoderParameters* parameters) {
    return status_.Check(
        Guarded(Status::GenericError, [&] { return Save(descriptor, encoderClsid, parameters); }));
}

Status cBitmap::Save(const std::variant<std::string, int>& file, const Guid& encoderClsid,
                     const EncoderParameters* parameters) {
    if (!image_) {
        return Status::InvalidParameter;
    }
    const auto& encoders = EncodersOrNone();
    const auto encoder = std::find_if(encoders.begin(), encoders.end(), [&](const EncoderInfo& e) {
        return e.clsid == encoderClsid;
    });
    if (encoder == encoders.end()) {
        return Status::UnknownImageFormat;
    }
    const auto quality = QualityFrom(parameters);
    if (!quality) {
        return Status::InvalidParameter;
    }
    FileSink sink = std::visit([](const auto& place) { return FileSink(place); }, file);
    if (!sink.ok()) {
        return Status::Win32Error;
    }
    try {
        Encode(image_->pixels, encoder->codec, *quality, sink);
    } catch (const vips::VError&) {
        vips_error_clear();
        return sink.failed() ? Status::Win32Error : Status::GenericError;
    }
    return sink.Close() ? Status::Ok : Status::Win32Error;
}

} // namespace tavrel::imaging
