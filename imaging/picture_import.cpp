#include "imaging/picture_import.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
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

// Four pixels at a time, read and written as whole words: the byte-by-byte
// loop stored each byte alone and took twice as long, a fifth of a full-HD
// JPEG capture.
void CopyBgrxRow(const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // A pixel's bytes are B G R X; swapped and shifted, R G B 0.
        const auto rgb = [](std::uint64_t pair, int shift) {
            return std::uint64_t{__builtin_bswap32(static_cast<std::uint32_t>(pair >> shift)) >> 8};
        };
        for (; x + 4 <= width; x += 4, in += 16, out += 12) {
            std::uint64_t first = 0;
            std::uint64_t second = 0;
            std::memcpy(&first, in, 8);
            std::memcpy(&second, in + 8, 8);
            const std::uint64_t p2 = rgb(second, 0);
            const std::uint64_t low = rgb(first, 0) | rgb(first, 32) << 24 | p2 << 48;
            const auto high = static_cast<std::uint32_t>(p2 >> 16 | rgb(second, 32) << 8);
            std::memcpy(out, &low, 8);
            std::memcpy(out + 8, &high, 4);
        }
    }
    for (; x < width; ++x, in += 4, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

void CopyBgrx(const capture::CapturedPicture& picture, std::uint8_t* out) {
    const auto width = static_cast<std::size_t>(picture.width());
    for (int y = 0; y < picture.height(); ++y, out += width * 3) {
        CopyBgrxRow(picture.data() + static_cast<std::size_t>(y) * picture.stride(), out, width);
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

namespace {

// new_from_memory neither copies nor owns the buffer: the buffer is handed to
// the image and goes back to the pool when the image closes.
vips::VImage ImageOwningBuffer(RgbBuffer buffer, std::size_t size, int width, int height) {
    auto owned = std::make_unique<RgbBuffer>(std::move(buffer));
    VipsImage* image =
        vips_image_new_from_memory(owned->memory.get(), size, width, height, 3, VIPS_FORMAT_UCHAR);
    if (image == nullptr) {
        RgbBufferPool::Instance().Release(std::move(*owned));
        throw vips::VError();
    }
    g_signal_connect_data(image, "postclose", reinterpret_cast<GCallback>(&ReturnBuffer),
                          owned.release(), nullptr, GConnectFlags{});
    return AsScreenImage(vips::VImage(image, vips::STEAL));
}

std::size_t RgbSize(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

} // namespace

vips::VImage ImportPicture(const capture::CapturedPicture& picture) {
    const std::size_t size = RgbSize(picture.width(), picture.height());
    RgbBuffer buffer = RgbBufferPool::Instance().Acquire(size);
    if (picture.format() == platform::PixelFormat::Indexed8) {
        CopyIndexed(picture, buffer.memory.get());
    } else {
        CopyBgrx(picture, buffer.memory.get());
    }
    return ImageOwningBuffer(std::move(buffer), size, picture.width(), picture.height());
}

vips::VImage ImportBlackPicture(int width, int height) {
    const std::size_t size = RgbSize(width, height);
    RgbBuffer buffer = RgbBufferPool::Instance().Acquire(size);
    std::memset(buffer.memory.get(), 0, size);
    return ImageOwningBuffer(std::move(buffer), size, width, height);
}

} // namespace tavrel::imaging
