#pragma once

#include "imaging/status.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vips/vips8>

namespace tavrel::imaging {

// The pixels behind an image handle: 8-bit sRGB with three bands, often a
// pipeline that libvips only computes while encoding. Shared so that a
// drawing surface can tell when the image it draws into has gone.
class Image : public std::enable_shared_from_this<Image> {
  public:
    Image(vips::VImage initial, std::int32_t format)
        : pixels(std::move(initial)), pixelFormat(format) {}

    vips::VImage pixels;
    std::int32_t pixelFormat;
};

} // namespace tavrel::imaging

namespace tavrel::imaging {

// Runs a member's work and turns whatever it throws into a status, so that
// no exception leaves the image classes. libvips' message is dropped with it:
// the status is all that is reported.
template <class Work> Status Guarded(Status onVipsError, Work&& work) noexcept {
    try {
        return work();
    } catch (const vips::VError&) {
        vips_error_clear();
        return onVipsError;
    } catch (const std::bad_alloc&) {
        vips_error_clear();
        return Status::OutOfMemory;
    } catch (...) {
        vips_error_clear();
        return Status::GenericError;
    }
}

} // namespace tavrel::imaging
