#pragma once

#include "capture/captured_picture.h"
#include "imaging/c_bitmap.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavrel::imaging::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Pixels as 8-bit RGB rows without padding.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    Rgb at(int x, int y) const;
};

// A grabbed-looking picture: B, G, R, x pixels with rows padded beyond the
// width (padding bytes filled with junk) so that stride handling shows.
capture::CapturedPicture MakePicture(int width, int height,
                                     const std::function<Rgb(int, int)>& colour);
capture::CapturedPicture MakeIndexedPicture(int width, int height,
                                            const std::vector<std::uint8_t>& indices,
                                            std::optional<platform::Palette> palette);

// What an image holds, computed as the encoders would see it.
Pixels ImagePixels(const cBitmap& bitmap);
// A file read back with libvips, which recognises the format by content.
Pixels DecodeFile(const std::filesystem::path& path, std::string* loader = nullptr);

// The largest difference of any channel, and the mean difference.
struct Difference {
    int max = 0;
    double mean = 0;
};
Difference Compare(const Pixels& a, const Pixels& b);

// A source bitmap made from the picture, drawn into a destination of the
// given size with the mode: the steps of a capture save.
struct Scaled {
    std::unique_ptr<cBitmap> source = std::make_unique<cBitmap>();
    std::unique_ptr<cBitmap> target = std::make_unique<cBitmap>();
};
Scaled Scale(const capture::CapturedPicture& picture, int width, int height, int mode);

// A directory removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

} // namespace tavrel::imaging::test
