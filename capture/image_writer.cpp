#include "capture/image_writer.h"

#include "imaging/bgrx_jpeg.h"
#include "imaging/c_bitmap.h"
#include "imaging/c_graphics.h"
#include "imaging/encoders.h"
#include "imaging/file_sink.h"
#include "imaging/picture_import.h"
#include "imaging/status.h"
#include "imaging/vips_runtime.h"

#include <new>
#include <vips/vips8>

namespace tavrel::capture {

namespace {

bool UnscaledJpeg(const CapturedPicture& picture, const EncodeRequest& request) {
    return request.extension == "jpg" && request.jpegQuality >= 0 && request.jpegQuality <= 100 &&
           request.target.width == picture.width() && request.target.height == picture.height() &&
           imaging::CanWriteBgrxJpeg(picture);
}

// The same file the image objects write for an unscaled JPEG, and the same
// failure texts, in half the time.
std::optional<std::string> WriteUnscaledJpeg(const CapturedPicture& picture, int quality,
                                             int descriptor) {
    imaging::FileSink sink(descriptor);
    const bool written = imaging::WriteBgrxJpeg(picture, quality, sink);
    const bool closed = sink.Close();
    if (written && closed) {
        return std::nullopt;
    }
    const auto status =
        sink.failed() || !closed ? imaging::Status::Win32Error : imaging::Status::GenericError;
    return std::string(imaging::GdiErrorString(static_cast<std::int32_t>(status)));
}

} // namespace

std::optional<std::string> WriteImageFile(const CapturedPicture& picture,
                                          const EncodeRequest& request, int descriptor) {
    if (UnscaledJpeg(picture, request)) {
        return WriteUnscaledJpeg(picture, request.jpegQuality, descriptor);
    }
    // The image objects report failures through their error event; the first
    // one is the reason the file was not written.
    std::optional<std::string> failure;
    const imaging::ErrorHandler onError = [&failure](imaging::Status, std::string_view text) {
        if (!failure) {
            failure = std::string(text);
        }
    };
    imaging::cBitmap source(onError);
    imaging::cBitmap destination(onError);
    imaging::cGraphics graphics(onError);

    if (source.CreateFromPicture(picture) != imaging::Status::Ok) {
        return failure.value_or("the capture holds no pixels");
    }
    if (destination.CreateFromScan0(request.target.width, request.target.height,
                                    source.PixelFormat()) != imaging::Status::Ok ||
        graphics.GetGraphicsContext(destination.Handle()) != imaging::Status::Ok) {
        return failure;
    }
    std::optional<imaging::EncoderParameters> parameters;
    if (request.extension == "jpg") {
        parameters = imaging::QualityParameters(request.jpegQuality);
    }
    const int encoder = source.ExtensionExists("*." + request.extension);
    if (encoder < 0) {
        return "no encoder writes *." + request.extension;
    }
    graphics.SetInterpolationMode(static_cast<std::int32_t>(request.mode));
    if (graphics.DrawImageRectI(source.Handle(), 0, 0, request.target.width,
                                request.target.height) != imaging::Status::Ok) {
        return failure;
    }
    const auto clsid = destination.EncoderClsid(encoder);
    if (!clsid) {
        return "no encoder writes *." + request.extension;
    }
    if (destination.SaveToDescriptor(descriptor, *clsid, parameters ? &*parameters : nullptr) !=
        imaging::Status::Ok) {
        return failure.value_or("the file could not be written");
    }
    return failure;
}

void PrepareImageWriter(const ExpectedCapture& expected) {
    // An unscaled JPEG goes straight to libjpeg, which the loading brought
    // in: nothing more to ready, not even libvips, and the capture need not
    // wait for more.
    if (expected.extension == "jpg" && !expected.scaled) {
        return;
    }
    if (!imaging::StartVips()) {
        return;
    }
    // Otherwise the first save brings the saver's code in from disk and
    // fills fresh buffers; one full-size save of a black picture does both,
    // and touches the buffer the capture's import will reuse.
    try {
        const auto encoder = imaging::EncoderForPattern("*." + expected.extension);
        if (encoder && expected.width > 0 && expected.height > 0) {
            const auto codec =
                imaging::InstalledEncoders()[static_cast<std::size_t>(*encoder)].codec;
            imaging::EncodeAndDrop(imaging::ImportBlackPicture(expected.width, expected.height),
                                   codec, 80);
        }
    } catch (const vips::VError&) {
        // Only the head start is lost; the capture says what fails.
        vips_error_clear();
    } catch (const std::bad_alloc&) {
    }
    // The calling thread may end now: its share of the library goes with it.
    vips_thread_shutdown();
}

} // namespace tavrel::capture
