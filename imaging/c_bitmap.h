#pragma once

#include "imaging/encoder_parameters.h"
#include "imaging/status.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tavrel::capture {
class CapturedPicture;
}

namespace tavrel::imaging {

class Image;
// Identifies an image to a drawing surface; null when there is none.
using ImageHandle = Image*;

// Pixel format values, as GDI+ numbers them. Images made from a capture are
// 32bppRGB whatever the display's depth.
inline constexpr std::int32_t kPixelFormat24bppRGB = 0x00021808;
inline constexpr std::int32_t kPixelFormat32bppRGB = 0x00022009;

// One image and the encoders that can write it. Failures never throw: each
// member's status is kept in CurErr and a failure raises the Error event.
class cBitmap {
  public:
    explicit cBitmap(ErrorHandler onError = {});
    ~cBitmap();
    cBitmap(const cBitmap&) = delete;
    cBitmap& operator=(const cBitmap&) = delete;

    void SetErrorHandler(ErrorHandler onError);

    // Copies the picture's pixels (palette indices become their colours), so
    // the picture may be released right after.
    Status CreateFromPicture(const capture::CapturedPicture& picture);
    // A black image of that size, in one of the pixel formats above.
    Status CreateFromScan0(int width, int height, std::int32_t pixelFormat);

    ImageHandle Handle() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::int32_t PixelFormat() const { return pixelFormat_; }
    Status CurErr() const { return status_.last(); }

    // The index of the encoder that lists a file-name pattern such as
    // "*.jpg", letter case ignored; -1 when none does.
    int ExtensionExists(std::string_view pattern) const;
    // The class identifier of the encoder at that index; none outside the list.
    std::optional<Guid> EncoderClsid(int index) const;
    static Guid StringToGuid(std::string_view text);

    // Encodes the image with the encoder and writes it to the path, whatever
    // the path's suffix. parameters may be null.
    Status SaveToFile(const std::string& path, const Guid& encoderClsid,
                      const EncoderParameters* parameters);
    // The same into the file the descriptor is open on, from where it stands
    // (see FileSink); the descriptor stays open.
    Status SaveToDescriptor(int descriptor, const Guid& encoderClsid,
                            const EncoderParameters* parameters);

  private:
    Status Created(Status creation);
    // file: a path, or a descriptor; opened only once the rest is known good.
    Status Save(const std::variant<std::string, int>& file, const Guid& encoderClsid,
                const EncoderParameters* parameters);

    std::shared_ptr<Image> image_;
    int width_ = 0;
    int height_ = 0;
    std::int32_t pixelFormat_ = 0;
    StatusReporter status_;
};

} // namespace tavrel::imaging
