#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tavrel::platform {

// One colormap entry of a 256-colour (PseudoColor) display, 8 bits per channel.
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
using Palette = std::array<PaletteEntry, 256>;

enum class PixelFormat {
    Bgrx32,  // 4 bytes a pixel: blue, green, red, unused
    Indexed8 // 1 byte a pixel: an index into the palette
};

inline int BytesPerPixel(PixelFormat format) {
    return format == PixelFormat::Bgrx32 ? 4 : 1;
}

// Memory that holds grabbed pixels. The platform decides where it lives (for
// example a shared-memory segment that goes back to a pool when released), so
// a grab need not copy what the X server wrote.
class PixelStorage {
  public:
    virtual ~PixelStorage() = default;
    virtual std::uint8_t* data() = 0;
    virtual std::size_t size() const = 0;
};

// Zero-filled memory from the heap: for pixels that are made rather than read
// from the X server.
class HeapPixelStorage final : public PixelStorage {
  public:
    // Null when the memory cannot be had.
    static std::unique_ptr<HeapPixelStorage> Allocate(std::size_t size) {
        // calloc: large blocks come as untouched zero pages, nothing to fill.
        auto* memory = static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
        if (memory == nullptr) {
            return nullptr;
        }
        return std::unique_ptr<HeapPixelStorage>(new HeapPixelStorage(memory, size));
    }

    std::uint8_t* data() override { return memory_.get(); }
    std::size_t size() const override { return size_; }

  private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    HeapPixelStorage(std::uint8_t* memory, std::size_t size) : memory_(memory), size_(size) {}
    std::unique_ptr<std::uint8_t, Free> memory_;
    std::size_t size_;
};

// Pixels read from the screen: what a grab returns before it becomes a picture.
struct GrabbedPixels {
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next
    PixelFormat format = PixelFormat::Bgrx32;
    std::unique_ptr<PixelStorage> storage;
    std::optional<Palette> palette; // set on a 256-colour display only
};

} // namespace tavrel::platform
