#pragma once

#include "imaging/c_bitmap.h"
#include "imaging/status.h"

#include <cstdint>
#include <memory>

namespace tavrel::imaging {

// A drawing surface over one image. Failures never throw: each member's
// status is kept in CurErr and a failure raises the Error event.
class cGraphics {
  public:
    explicit cGraphics(ErrorHandler onError = {});
    ~cGraphics();
    cGraphics(const cGraphics&) = delete;
    cGraphics& operator=(const cGraphics&) = delete;

    void SetErrorHandler(ErrorHandler onError);

    // Draws into that image from now on.
    Status GetGraphicsContext(ImageHandle image);
    // A GDI+ InterpolationMode value, 0 to 7: 3 bilinear, 4 bicubic, 5 nearest
    // neighbour, 6 and 7 their filtered ("+") forms; 0 and 1 mean bilinear,
    // 2 filtered bicubic. Bilinear until set.
    Status SetInterpolationMode(std::int32_t mode);
    // Draws the whole source scaled into the rectangle. A rectangle without
    // area draws nothing.
    Status DrawImageRectI(ImageHandle source, int x, int y, int width, int height);

    Status CurErr() const { return status_.last(); }

  private:
    std::weak_ptr<Image> target_;
    bool attached_ = false;
    std::int32_t mode_ = 3;
    StatusReporter status_;
};

} // namespace tavrel::imaging
