/*
 * Draws scaled images into one attached image and passes every outcome through status_.Check
 * instead of throwing. GetGraphicsContext must come first: until then DrawImageRectI reports
 * InvalidParameter. The surface keeps only a weak reference to its target, so a draw after the
 * image is freed reports WrongState. The mode set by SetInterpolationMode chooses how Resample
 * scales the source.
 */
#include "imaging/c_graphics.h"

#include "imaging/image.h"
#include "imaging/resample.h"

namespace tavrel::imaging {

cGraphics::cGraphics(ErrorHandler onError) : status_(std::move(onError)) {}

cGraphics::~cGraphics() = default;

void cGraphics::SetErrorHandler(ErrorHandler onError) {
    status_.setHandler(std::move(onError));
}

Status cGraphics::GetGraphicsContext(ImageHandle image) {
    if (image == nullptr) {
        return status_.Check(Status::InvalidParameter);
    }
    // weak_from_this is empty unless a shared_ptr owns the image; lock() then fails and drawing
    // reports WrongState.
    target_ = image->weak_from_this();
    attached_ = true;
    return status_.Check(Status::Ok);
}

Status cGraphics::SetInterpolationMode(std::int32_t mode) {
    if (mode < static_cast<std::int32_t>(InterpolationMode::Default) ||
        mode > static_cast<std::int32_t>(InterpolationMode::HighQualityBicubic)) {
        return status_.Check(Status::InvalidParameter);
    }
    mode_ = mode;
    return status_.Check(Status::Ok);
}

Status cGraphics::DrawImageRectI(ImageHandle source, int x, int y, int width, int height) {
    // Anything libvips throws while scaling or inserting becomes GenericError.
    return status_.Check(Guarded(Status::GenericError, [&] {
        if (source == nullptr || !attached_) {
            return Status::InvalidParameter;
        }
        const auto target = target_.lock();
        if (!target) {
            // The image this surface drew into is gone.
            return Status::WrongState;
        }
        if (width <= 0 || height <= 0) {
            return Status::Ok;
        }
        auto scaled =
            Resample(source->pixels, width, height, static_cast<InterpolationMode>(mode_));
        // A rectangle covering the whole target replaces its pixels without insert; e.g. a
        // 1920×1080 draw at 0,0 onto a 1920×1080 target.
        if (x == 0 && y == 0 && width == target->pixels.width() &&
            height == target->pixels.height()) {
            target->pixels = std::move(scaled);
        } else {
            target->pixels = target->pixels.insert(scaled, x, y);
        }
        return Status::Ok;
    }));
}

} // namespace tavrel::imaging
