/*
 * Builds test pictures in the shapes a screen grab produces and reads images back as packed RGB
 * for comparison. MakePicture and MakeIndexedPicture fill a padded byte buffer, wrap it in
 * VectorStorage so the picture owns it, and hand it to CapturedPicture. ImagePixels and DecodeFile
 * both go through FromImage, which uses libvips to turn a bitmap's pixels or a decoded file into
 * 8-bit RGB rows. Compare and Pixels::at then work on that layout. Scale runs the create, bind,
 * set-mode and draw steps, and TempDir gives each test a directory that is removed afterwards.
 */
#include "tests/imaging/imaging_test_support.h"

#include "imaging/c_graphics.h"
#include "imaging/image.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tavrel::imaging::test {
namespace {

// Keeps the pixel bytes alive inside the picture once the builder's vector has been moved in.
class VectorStorage final : public platform::PixelStorage {
  public:
    explicit VectorStorage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint8_t* data() override { return bytes_.data(); }
    std::size_t size() const override { return bytes_.size(); }

  private:
    std::vector<std::uint8_t> bytes_;
};

Pixels FromImage(vips::VImage image) {
    // Bands past the third are dropped so that each pixel is three bytes.
    if (image.bands() > 3) {
        image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    }
    Pixels pixels;
    pixels.width = image.width();
    pixels.height = image.height();
    std::size_t size = 0;
    // The cast makes every sample one byte. write_to_memory returns a buffer allocated through
    // glib, which is freed with g_free after copying.
    void* memory = image.cast(VIPS_FORMAT_UCHAR).write_to_memory(&size);
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    pixels.rgb.assign(bytes, bytes + size);
    g_free(memory);
    return pixels;
}

} // namespace

Rgb Pixels::at(int x, int y) const {
    // Rows have no padding, so the offset is (y*width + x)*3; in a 10-wide image, (3,4) starts at
    // byte 129. x and y must lie inside the image.
    const auto* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

capture::CapturedPicture MakePicture(int width, int height,
                                     const std::function<Rgb(int, int)>& colour) {
    // Eight spare bytes per row, so a 12-wide picture has a 56-byte stride. The 0xEE filler stays
    // in the padding and in the fourth byte of each pixel.
    const int stride = width * 4 + 8;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            auto* p =
                &bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4];
            // Bytes go in B, G, R order to match Bgrx32.
            p[0] = static_cast<std::uint8_t>(c.b);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.r);
        }
    }
    platform::GrabbedPixels grabbed;
    grabbed.width = width;
    grabbed.height = height;
    grabbed.stride = stride;
    grabbed.format = platform::PixelFormat::Bgrx32;
    grabbed.storage = std::make_unique<VectorStorage>(std::move(bytes));
    return capture::CapturedPicture(std::move(grabbed));
}

capture::CapturedPicture MakeIndexedPicture(int width, int height,
                                            const std::vector<std::uint8_t>& indices,
                                            std::optional<platform::Palette> palette) {
    // Rows padded to 4 bytes, as an 8-bit X image comes.
    const int stride = (width + 3) & ~3;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        // indices is read row by row with no padding, so it needs width*height entries.
        std::copy_n(&indices[static_cast<std::size_t>(y) * width], width,
                    &bytes[static_cast<std::size_t>(y) * stride]);
    }
    platform::GrabbedPixels grabbed;
    grabbed.width = width;
    grabbed.height = height;
    grabbed.stride = stride;
    grabbed.format = platform::PixelFormat::Indexed8;
    grabbed.storage = std::make_unique<VectorStorage>(std::move(bytes));
    // A missing palette is passed on as it is.
    grabbed.palette = palette;
    return capture::CapturedPicture(std::move(grabbed));
}

Pixels ImagePixels(const cBitmap& bitmap) {
    // Requires a created bitmap, since Handle() is dereferenced.
    return FromImage(bitmap.Handle()->pixels);
}

Pixels DecodeFile(const std::filesystem::path& path, std::string* loader) {
    auto image = vips::VImage::new_from_file(path.c_str());
    if (loader != nullptr) {
        *loader = image.get_string("vips-loader");
    }
    return FromImage(image);
}

Difference Compare(const Pixels& a, const Pixels& b) {
    Difference d;
    // Different sizes, or nothing to compare, count as a failure with the largest possible max.
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) {
        ADD_FAILURE() << "images differ in size";
        d.max = 255;
        return d;
    }
    long total = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        // The bytes are promoted to int before subtracting, so 0 - 255 gives 255 after abs rather
        // than wrapping.
        const int diff = std::abs(a.rgb[i] - b.rgb[i]);
        d.max = std::max(d.max, diff);
        total += diff;
    }
    d.mean = static_cast<double>(total) / static_cast<double>(a.rgb.size());
    return d;
}

Scaled Scale(const capture::CapturedPicture& picture, int width, int height, int mode) {
    Scaled s;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value;
    // failures are recorded and the steps go on.
    EXPECT_EQ(s.source->CreateFromPicture(picture), Status::Ok);
    EXPECT_EQ(s.target->CreateFromScan0(width, height, s.source->PixelFormat()), Status::Ok);
    cGraphics graphics;
    EXPECT_EQ(graphics.GetGraphicsContext(s.target->Handle()), Status::Ok);
    EXPECT_EQ(graphics.SetInterpolationMode(mode), Status::Ok);
    EXPECT_EQ(graphics.DrawImageRectI(s.source->Handle(), 0, 0, width, height), Status::Ok);
    // The graphics object ends here, while the bitmaps travel out in their unique_ptrs, whose heap
    // objects keep their addresses through the move.
    return s;
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tavrel-imaging-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then names the directory it made.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary directory";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode and istreambuf_iterator copy every byte unchanged; a file that cannot be opened
    // gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace tavrel::imaging::test
