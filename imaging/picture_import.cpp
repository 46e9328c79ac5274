#include "imaging/picture_import.h"

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>

namespace tavrel::imaging {
namespace {

struct RgbBuffer {
    std::unique_ptr<std::uint8_t[]> memory;
    std::size_t capacity = 0;
};

// Keeps the last capture's pixel buffer for the next one: fresh memory costs
// more to touch than the copy into it, and captures tend to have one size.
class RgbBufferPool {
  public:
    static RgbBufferPool& Instance() {
        static RgbBufferPool pool;
        return pool;
    }

    RgbBuffer Acquire(std::size_t size) {
        {
            std::lock_guard lock(mutex_);
            if (spare_.memory && spare_.capacity >= size) {
                return std::move(spare_);
            }
        }
        return {std::make_unique_for_overwrite<std::uint8_t[]>(size), size};
    }

    void Release(RgbBuffer buffer) {
        // A screen of 7680 × 4320 still fits; anything larger is not worth
        // holding on to for the rest of the run.
        constexpr std::size_t kLargestKept = std::size_t{100} << 20;
        if (buffer.capacity > kLargestKept) {
            return;
        }
        std::lock_guard lock(mutex_);
        if (buffer.capacity > spare_.capacity) {
            spare_ = std::move(buffer);
        }
    }

  private:
    std::mutex mutex_;
    RgbBuffer spare_;
};

// libvips calls this when the last image that reads the buffer closes, on
// whichever thread dropped that last reference.
void ReturnBuffer(VipsImage*, void* data) {
    std::unique_ptr<RgbBuffer> buffer(static_cast<RgbBuffer*>(data));
    RgbBufferPool::Instance().Release(std::move(*buffer));
}

void CopyBgrx(const capture::CapturedPicture& picture, std::uint8_t* out) {
    const auto width = static_cast<std::size_t>(picture.width());
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* in = picture.data() + static_cast<std::size_t>(y) * picture.stride();
        for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
}

void CopyIndexed(const capture::CapturedPicture& picture, std::uint8_t* out) {
    const auto& palette = *picture.palette();
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* in = picture.data() + static_cast<std::size_t>(y) * picture.stride();
        for (int x = 0; x < picture.width(); ++x, out += 3) {
            const auto& entry = palette[in[x]];
            out[0] = entry.red;
            out[1] = entry.green;
            out[2] = entry.blue;
        }
    }
}

} // namespace

bool CanImport(const capture::CapturedPicture& picture) {
    if (picture.empty() || picture.data() == nullptr) {
        return false;
    }
    switch (picture.format()) {
    case platform::PixelFormat::Bgrx32:
        return picture.stride() / 4 >= picture.width();
    case platform::PixelFormat::Indexed8:
        return picture.stride() >= picture.width() && picture.palette().has_value();
    }
    return false;
}

vips::VImage AsScreenImage(const vips::VImage& rgb) {
    constexpr double kPixelsPerMillimetre = 96.0 / 25.4;
    return rgb.copy(vips::VImage::option()
                        ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                        ->set("xres", kPixelsPerMillimetre)
                        ->set("yres", kPixelsPerMillimetre));
}

vips::VImage ImportPicture(const capture::CapturedPicture& picture) {
    const std::size_t size =
        static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()) * 3;
    auto buffer = std::make_unique<RgbBuffer>(RgbBufferPool::Instance().Acquire(size));
    if (picture.format() == platform::PixelFormat::Indexed8) {
        CopyIndexed(picture, buffer->memory.get());
    } else {
        CopyBgrx(picture, buffer->memory.get());
    }

    // new_from_memory neither copies nor owns the buffer: the buffer is handed
    // to the image and goes back to the pool when the image closes.
    VipsImage* image = vips_image_new_from_memory(buffer->memory.get(), size, picture.width(),
                                                  picture.height(), 3, VIPS_FORMAT_UCHAR);
    if (image == nullptr) {
        RgbBufferPool::Instance().Release(std::move(*buffer));
        throw vips::VError();
    }
    g_signal_connect_data(image, "postclose", reinterpret_cast<GCallback>(&ReturnBuffer),
                          buffer.release(), nullptr, GConnectFlags{});
    return AsScreenImage(vips::VImage(image, vips::STEAL));
}

} // namespace tavrel::imaging
