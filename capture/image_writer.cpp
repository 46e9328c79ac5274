#include "capture/image_writer.h"

#include "imaging/c_bitmap.h"
#include "imaging/c_graphics.h"
#include "imaging/vips_runtime.h"

#include <vips/vips8>

namespace tavrel::capture {

std::optional<std::string> WriteImageFile(const CapturedPicture& picture,
                                          const EncodeRequest& request, const std::string& path) {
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
    if (destination.SaveToFile(path, *clsid, parameters ? &*parameters : nullptr) !=
        imaging::Status::Ok) {
        return failure.value_or("the file could not be written");
    }
    return failure;
}

void PrepareImageWriter() {
    if (!imaging::StartVips()) {
        return;
    }
    // The first save in each format looks up its saver and brings its code
    // in from disk; a tiny image does both for the formats most captures use.
    try {
        const vips::VImage tiny =
            vips::VImage::black(16, 16, vips::VImage::option()->set("bands", 3))
                .cast(VIPS_FORMAT_UCHAR);
        (void)tiny.jpegsave_buffer(vips::VImage::option()->set("Q", 80));
        (void)tiny.pngsave_buffer(vips::VImage::option()->set("compression", 2));
    } catch (const vips::VError&) {
        // Only the head start is lost; the capture says what fails.
        vips_error_clear();
    }
    // The calling thread may end now: its share of the library goes with it.
    vips_thread_shutdown();
}

} // namespace tavrel::capture
