/*
 * Checks how cBitmap turns captured pictures into images and saves them with the encoder found by
 * a file pattern. Save() builds the target at the picture's own size, looks up the encoder index,
 * and saves with that index's class id. Each format is decoded back and compared with the source
 * pixels, while the direct BGRX JPEG writer must produce the very same bytes as the image path.
 * Other tests pin the BMP header and row layout, case-insensitive pattern lookup, palette
 * expansion, and how failures surface through the returned status, CurErr and exactly one
 * error-handler call.
 */
#include "imaging/bgrx_jpeg.h"
#include "imaging/c_bitmap.h"
#include "imaging/c_graphics.h"
#include "tests/imaging/imaging_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tavrel::imaging::test {
namespace {

// Flat areas, hard edges and a gradient: a little of what a screen shows.
// 37 columns make BMP rows need padding.
Rgb ScreenLike(int x, int y) {
    if (y < 4) {
        return {40, 90, 170}; // title bar
    }
    // Every fifth diagonal on the white part, giving hard dark-on-light edges.
    if (x > 20 && y > 8 && (x + y) % 5 == 0) {
        return {20, 20, 20}; // text-like strokes on white
    }
    if (x > 20) {
        return {250, 250, 250};
    }
    // Stays within 0 to 255: red reaches 240 at x = 20, green 236 at y = 22, and blue falls no
    // lower than 100.
    return {x * 12, 60 + y * 8, 200 - x * 5};
}

capture::CapturedPicture ScreenPicture() {
    // At 3 bytes a pixel, 37 columns give 111 bytes, which is padded to 112 in a BMP row.
    return MakePicture(37, 23, ScreenLike);
}

// Saves the picture, unscaled, with the encoder that lists the pattern.
Status Save(const capture::CapturedPicture& picture, const std::string& pattern,
            const std::filesystem::path& path, const EncoderParameters* parameters = nullptr) {
    Scaled s = Scale(picture, picture.width(), picture.height(), 3);
    const int index = s.target->ExtensionExists(pattern);
    EXPECT_GE(index, 0) << pattern;
    // With no encoder found, an empty Guid is passed; the failure test shows this is refused as
    // UnknownImageFormat.
    return s.target->SaveToFile(path.string(), s.target->EncoderClsid(index).value_or(Guid{}),
                                parameters);
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // Little-endian. The top byte is widened first so that shifting by 24 cannot overflow an int.
    // For example, bytes 36 00 00 00 give 54.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

struct RoundTrip {
    const char* pattern;
    const char* loader; // what libvips recognises in the file's bytes
    // Per-channel limits on the worst and the average difference against the source.
    int maxDifference;
    double meanDifference;
};

class EncoderRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The file name deliberately ends in another format's suffix: the encoder
// alone decides what is written, as when saving to a temporary name.
TEST_P(EncoderRoundTrip, WritesTheFormatAndKeepsThePixels) {
    const RoundTrip& c = GetParam();
    TempDir dir;
    const auto path = dir / "capture.tmp.png";
    const auto picture = ScreenPicture();
    ASSERT_EQ(Save(picture, c.pattern, path, nullptr), Status::Ok);

    std::string loader;
    const Pixels decoded = DecodeFile(path, &loader);
    // Passes when the loader's name starts with the expected one.
    EXPECT_EQ(loader.rfind(c.loader, 0), 0u) << loader;
    ASSERT_EQ(decoded.width, 37);
    ASSERT_EQ(decoded.height, 23);
    const Pixels original = ImagePixels(*Scale(picture, 37, 23, 3).source);
    const Difference d = Compare(decoded, original);
    EXPECT_LE(d.max, c.maxDifference);
    EXPECT_LE(d.mean, c.meanDifference);
}

INSTANTIATE_TEST_SUITE_P(Formats, EncoderRoundTrip,
                         ::testing::Values(RoundTrip{"*.png", "pngload", 0, 0},
                                           RoundTrip{"*.bmp", "magickload", 0, 0},
                                           RoundTrip{"*.tif", "tiffload", 0, 0},
                                           // 256 colours for a gradient and flat areas
                                           RoundTrip{"*.gif", "gifload", 16, 2.0},
                                           // default quality 75
                                           RoundTrip{"*.jpg", "jpegload", 100, 8.0}),
                         [](const auto& test) { return std::string(test.param.pattern + 2); });

TEST(Encoding, ImageFromPictureMatchesThePictureColours) {
    const auto picture = ScreenPicture();
    cBitmap bitmap;
    ASSERT_EQ(bitmap.CreateFromPicture(picture), Status::Ok);
    EXPECT_EQ(bitmap.PixelFormat(), kPixelFormat32bppRGB);
    const Pixels pixels = ImagePixels(bitmap);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            ASSERT_EQ(pixels.at(x, y), ScreenLike(x, y)) << x << "," << y;
        }
    }
}

TEST(Encoding, EveryPixelKeepsItsOwnColourWhateverTheWidth) {
    // Pixels are copied several at a time with the rest one by one; a colour
    // of each pixel's own shows any mix-up of neighbours or channels.
    const auto unique = [](int x, int y) {
        return Rgb{(x * 37 + y) % 256, (x * 11 + y * 101 + 50) % 256, (x * 3 + y * 29 + 200) % 256};
    };
    // Widths below, at and past groups of 4 and 8, so both the grouped copy and the one-by-one
    // remainder run.
    for (const int width : {1, 3, 4, 5, 8, 11}) {
        cBitmap bitmap;
        ASSERT_EQ(bitmap.CreateFromPicture(MakePicture(width, 3, unique)), Status::Ok);
        const Pixels pixels = ImagePixels(bitmap);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(pixels.at(x, y), unique(x, y))
                    << "width " << width << " at " << x << "," << y;
            }
        }
    }
}

std::string FileBytes(const std::filesystem::path& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Unscaled JPEG captures skip the image objects; their files must not change
// for it, whatever the quality (subsampling changes at 90) and the width
// (partial blocks, padded rows).
TEST(Encoding, JpegFromTheRowsIsByteForByteTheImageObjectsFile) {
    const auto unique = [](int x, int y) {
        return Rgb{(x * 37 + y) % 256, (x * 11 + y * 101 + 50) % 256, (x * 3 + y * 29 + 200) % 256};
    };
    TempDir dir;
    for (const auto& picture : {ScreenPicture(), MakePicture(32, 16, unique)}) {
        // 89 and 90 sit on either side of the subsampling change, and 0 and 1 at the bottom of the
        // range.
        for (const int quality : {0, 1, 50, 80, 89, 90, 100}) {
            SCOPED_TRACE(testing::Message() << picture.width() << " wide, quality " << quality);
            const auto parameters = QualityParameters(quality);
            ASSERT_EQ(Save(picture, "*.jpg", dir / "objects.jpg", &parameters), Status::Ok);
            {
                FileSink sink((dir / "rows.jpg").string());
                ASSERT_TRUE(WriteBgrxJpeg(picture, quality, sink));
                // The scope closes the sink before the file is read back; a failed close fails the
                // test.
                ASSERT_TRUE(sink.Close());
            }
            const std::string rows = FileBytes(dir / "rows.jpg");
            ASSERT_FALSE(rows.empty());
            // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print both files.
            EXPECT_TRUE(rows == FileBytes(dir / "objects.jpg"));
        }
    }
}

TEST(Encoding, JpegFromTheRowsReportsAFullDiskAndRefusesPaletteIndices) {
    if (std::filesystem::exists("/dev/full")) {
        // Every write to /dev/full fails for lack of space. The writer must return false, and the
        // sink must record the failure.
        FileSink full("/dev/full");
        EXPECT_FALSE(WriteBgrxJpeg(MakePicture(640, 480, ScreenLike), 80, full));
        EXPECT_TRUE(full.failed());
    }
    const auto indexed = MakeIndexedPicture(2, 1, {0, 1}, platform::Palette{});
    EXPECT_FALSE(CanWriteBgrxJpeg(indexed));
    // A default-constructed picture is refused as well as an indexed one.
    EXPECT_FALSE(CanWriteBgrxJpeg(capture::CapturedPicture{}));
}

TEST(Encoding, PaletteIndicesBecomeTheirColours) {
    platform::Palette palette{};
    palette[0] = {0, 0, 0};
    palette[7] = {255, 128, 1};
    palette[200] = {10, 20, 30};
    palette[255] = {255, 255, 255};
    // 5 × 3 indices, row by row, matching at(i % 5, i / 5) below.
    const std::vector<std::uint8_t> indices = {0,   7,   200, 255, 7, //
                                               255, 200, 7,   0,   0, //
                                               7,   7,   7,   200, 255};
    TempDir dir;
    ASSERT_EQ(Save(MakeIndexedPicture(5, 3, indices, palette), "*.png", dir / "a.png"), Status::Ok);
    const Pixels decoded = DecodeFile(dir / "a.png");
    for (int i = 0; i < 15; ++i) {
        const auto& entry = palette[indices[static_cast<std::size_t>(i)]];
        // For example, i = 7 has index 7, so pixel (2, 1) must be (255, 128, 1).
        EXPECT_EQ(decoded.at(i % 5, i / 5), (Rgb{entry.red, entry.green, entry.blue})) << i;
    }
}

TEST(Encoding, IndicesWithoutPaletteAreRefused) {
    cBitmap bitmap;
    EXPECT_EQ(bitmap.CreateFromPicture(MakeIndexedPicture(2, 1, {1, 2}, std::nullopt)),
              Status::InvalidParameter);
}

TEST(Encoding, JpegQualityChangesTheSizeAndNoExifIsWritten) {
    // Detail everywhere, so quality shows in the size.
    const auto picture = MakePicture(96, 64, [](int x, int y) {
        return Rgb{(x * 37 + y * 11) % 256, (x * x + y * 3) % 256, (x * y) % 256};
    });
    TempDir dir;
    const auto low = QualityParameters(10);
    const auto high = QualityParameters(95);
    ASSERT_EQ(Save(picture, "*.jpg", dir / "q10.jpg", &low), Status::Ok);
    // "*.JPEG" reaches the same encoder as "*.jpg".
    ASSERT_EQ(Save(picture, "*.JPEG", dir / "q95.jpg", &high), Status::Ok);
    // Quality 0 is libjpeg's lowest, not an error.
    const auto zero = QualityParameters(0);
    EXPECT_EQ(Save(picture, "*.jpg", dir / "q0.jpg", &zero), Status::Ok);
    const auto small = ReadBytes(dir / "q10.jpg");
    const auto large = ReadBytes(dir / "q95.jpg");
    EXPECT_LT(small.size() * 3, large.size());
    for (const auto* file : {&small, &large}) {
        const std::string bytes(file->begin(), file->end());
        // Six bytes including the two NULs, which is the Exif identifier that would open such a
        // block.
        EXPECT_EQ(bytes.find(std::string("Exif\0\0", 6)), std::string::npos);
    }
}

TEST(Encoding, BmpHasTheClassicHeaderAndPaddedBottomUpRows) {
    TempDir dir;
    ASSERT_EQ(Save(ScreenPicture(), "*.bmp", dir / "a.bmp"), Status::Ok);
    const auto bytes = ReadBytes(dir / "a.bmp");
    const std::size_t row = 37 * 3 + 1;
    // Each row is 112 bytes, so the size is 54 + 112 × 23 = 2630.
    ASSERT_EQ(bytes.size(), 14 + 40 + row * 23);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Le32(bytes, 2), bytes.size());
    EXPECT_EQ(Le32(bytes, 10), 54u); // pixels follow the headers
    EXPECT_EQ(Le32(bytes, 14), 40u); // BITMAPINFOHEADER
    EXPECT_EQ(Le32(bytes, 18), 37u);
    EXPECT_EQ(Le32(bytes, 22), 23u); // positive: bottom-up
    // One plane at 24 bits per pixel.
    EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);
    EXPECT_EQ(Le32(bytes, 30), 0u); // uncompressed
    // The first stored row is the picture's last, in B, G, R order.
    const Rgb bottomLeft = ScreenLike(0, 22);
    // The first pixel's bytes at 54..56 are B, G, R. ScreenLike(0, 22) is (0, 236, 200), so the
    // bytes are 200, 236, 0.
    EXPECT_EQ((Rgb{bytes[56], bytes[55], bytes[54]}), bottomLeft);
}

TEST(Encoding, EncoderListCoversTheCaptureFormatsIgnoringCase) {
    cBitmap bitmap;
    const int jpg = bitmap.ExtensionExists("*.jpg");
    ASSERT_GE(jpg, 0);
    // Case variants and the jpeg and jpe suffixes all map to the same index as "*.jpg".
    for (const char* same : {"*.JPG", "*.Jpg", "*.jpeg", "*.JPE"}) {
        EXPECT_EQ(bitmap.ExtensionExists(same), jpg) << same;
    }
    EXPECT_EQ(bitmap.ExtensionExists("*.tif"), bitmap.ExtensionExists("*.TIFF"));
    std::vector<Guid> encoders;
    for (const char* pattern : {"*.jpg", "*.png", "*.bmp", "*.gif", "*.tif"}) {
        const auto clsid = bitmap.EncoderClsid(bitmap.ExtensionExists(pattern));
        ASSERT_TRUE(clsid) << pattern;
        // Each of the five formats must have its own encoder.
        EXPECT_EQ(std::count(encoders.begin(), encoders.end(), *clsid), 0) << pattern;
        encoders.push_back(*clsid);
    }
    // Only the exact "*.ext" form is matched: a missing star, a missing dot, or a trailing space
    // is refused.
    for (const char* unknown : {"*.xyz", "jpg", ".jpg", "*.jpg ", ""}) {
        EXPECT_EQ(bitmap.ExtensionExists(unknown), -1) << unknown;
    }
    EXPECT_FALSE(bitmap.EncoderClsid(-1));
    // Both an index below the list and one just past its end give no class id.
    EXPECT_FALSE(bitmap.EncoderClsid(static_cast<int>(encoders.size())));
}

struct ErrorEvents {
    std::vector<std::pair<Status, std::string>> seen;
    ErrorHandler handler() {
        // Captures this, so the ErrorEvents object must outlive any save that reports to it.
        return [this](Status status, std::string_view text) { seen.emplace_back(status, text); };
    }
};

TEST(Encoding, FailedSavesReportTheirStatus) {
    TempDir dir;
    Scaled s = Scale(ScreenPicture(), 8, 8, 5);
    ErrorEvents events;
    s.target->SetErrorHandler(events.handler());
    const Guid png = *s.target->EncoderClsid(s.target->ExtensionExists("*.png"));
    EncoderParameters badType = QualityParameters(50);
    // Quality 0 and 100 are accepted elsewhere, so 101 is just past the top. Type 3 is refused as
    // an invalid parameter.
    badType.type = 3;
    EncoderParameters badQuality = QualityParameters(101);

    struct Failure {
        std::string path;
        Guid encoder;
        const EncoderParameters* parameters;
        Status status;
        const char* text;
    };
    const std::vector<Failure> failures = {
        {(dir / "missing" / "a.png").string(), png, nullptr, Status::Win32Error, "Win32 Error"},
        {(dir / "a.png").string(), Guid{}, nullptr, Status::UnknownImageFormat,
         "Unknown Image Format"},
        {(dir / "a.png").string(), png, &badType, Status::InvalidParameter, "Invalid Parameter"},
        {(dir / "a.png").string(), png, &badQuality, Status::InvalidParameter, "Invalid Parameter"},
    };
    for (const auto& f : failures) {
        events.seen.clear();
        EXPECT_EQ(s.target->SaveToFile(f.path, f.encoder, f.parameters), f.status) << f.path;
        EXPECT_EQ(s.target->CurErr(), f.status);
        // Exactly one report per failed save, with the status's text.
        ASSERT_EQ(events.seen.size(), 1u);
        EXPECT_EQ(events.seen[0].first, f.status);
        EXPECT_EQ(events.seen[0].second, f.text);
    }
    // A save into a missing directory creates nothing.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    // The object stays usable, and a success clears CurErr.
    EXPECT_EQ(s.target->SaveToFile((dir / "a.png").string(), png, nullptr), Status::Ok);
    EXPECT_EQ(s.target->CurErr(), Status::Ok);
}

// A full disk fails while the encoder writes: that is the file's failure.
TEST(Encoding, WriteFailureDuringEncodingIsAFileError) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    Scaled s = Scale(ScreenPicture(), 37, 23, 3);
    for (const char* pattern : {"*.png", "*.jpg", "*.bmp", "*.tif", "*.gif"}) {
        // Every encoder turns a write failure into Win32Error, not an encoding error.
        const Guid encoder = *s.target->EncoderClsid(s.target->ExtensionExists(pattern));
        EXPECT_EQ(s.target->SaveToFile("/dev/full", encoder, nullptr), Status::Win32Error)
            << pattern;
    }
}

TEST(Encoding, SavingWithoutAnImageIsRefused) {
    cBitmap empty;
    const Guid png = *empty.EncoderClsid(empty.ExtensionExists("*.png"));
    TempDir dir;
    // With no image, InvalidParameter comes back and no file is created.
    EXPECT_EQ(empty.SaveToFile((dir / "a.png").string(), png, nullptr), Status::InvalidParameter);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
}

} // namespace
} // namespace tavrel::imaging::test
