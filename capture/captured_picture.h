#pragma once

#include "platform/pixels.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrel::capture {

// Grabbed pixels and, on a 256-colour display, the palette that gives their
// colours. Shared by reference: the pixels go with the last reference.
class CapturedPicture {
  public:
    // An empty picture (0 × 0): what a failed grab yields.
    CapturedPicture() = default;
    explicit CapturedPicture(platform::GrabbedPixels pixels) : pixels_(std::move(pixels)) {}

    int width() const { return pixels_.storage ? pixels_.width : 0; }
    int height() const { return pixels_.storage ? pixels_.height : 0; }
    bool empty() const { return width() <= 0 || height() <= 0; }
    int stride() const { return pixels_.stride; }
    platform::PixelFormat format() const { return pixels_.format; }
    const std::uint8_t* data() const { return pixels_.storage ? pixels_.storage->data() : nullptr; }
    const std::optional<platform::Palette>& palette() const { return pixels_.palette; }

  private:
    platform::GrabbedPixels pixels_;
};

using CapturedPicturePtr = std::shared_ptr<const CapturedPicture>;

} // namespace tavrel::capture
