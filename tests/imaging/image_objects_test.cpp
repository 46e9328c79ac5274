/*
 * Checks the imaging objects one at a time: status texts, reading GUID strings, creating bitmaps,
 * and drawing one bitmap into another through a graphics object. A bitmap is created first. A
 * graphics object is then bound to a target bitmap's handle and given an interpolation mode, and
 * DrawImageRectI draws a source handle into a rectangle of the target. Failures come back as a
 * Status, are kept as CurErr and are passed to the error handler given at construction, which the
 * tests collect with ErrorLog. Pixels are read back and files decoded through the support helpers.
 */
#include "imaging/c_bitmap.h"
#include "imaging/c_graphics.h"
#include "imaging/encoder_parameters.h"
#include "imaging/status.h"
#include "tests/imaging/imaging_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrel::imaging::test {
namespace {

// Only the listed failure codes get their own text; 0, 21 and -1 all fall back to the same
// catch-all text.
TEST(StatusText, NamesFailuresAndNothingElse) {
    const std::vector<std::pair<std::int32_t, std::string_view>> cases = {
        {0, "Unknown GDI+ Error"},      {1, "Generic Error"},         {7, "Win32 Error"},
        {13, "Unknown Image Format"},   {14, "FontFamily Not Found"}, {16, "Not TrueType Font"},
        {20, "Property Not Supported"}, {21, "Unknown GDI+ Error"},   {-1, "Unknown GDI+ Error"},
    };
    for (const auto& [status, text] : cases) {
        EXPECT_EQ(GdiErrorString(status), text) << status;
    }
}

TEST(Guid, ReadsTheTextFormIntoBinaryOrder) {
    const Guid quality = {0xB5, 0xE4, 0x5B, 0x1D, 0x4A, 0xFA, 0x2D, 0x45,
                          0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB};
    EXPECT_EQ(cBitmap::StringToGuid("{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}"), quality);
    // Lower-case hex digits give the same bytes as upper-case ones.
    EXPECT_EQ(cBitmap::StringToGuid("{1d5be4b5-fa4a-452d-9cdd-5db35105e7eb}"), quality);
    // Each malformed form is refused with a default Guid rather than a partial result: missing
    // braces, a short last group, a non-hex digit, a wrong separator, trailing text and the empty
    // string.
    for (const char* bad :
         {"1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB", "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7E}",
          "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EG}", "{1D5BE4B5FFA4A-452D-9CDD-5DB35105E7EB}",
          "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}x", ""}) {
        EXPECT_EQ(cBitmap::StringToGuid(bad), Guid{}) << bad;
    }
}

// Records every status the object reports. The handler captures this, so the log must be declared
// before the object it is given to and must outlive it.
struct ErrorLog {
    std::vector<Status> statuses;
    ErrorHandler handler() {
        return [this](Status status, std::string_view) { statuses.push_back(status); };
    }
};

TEST(Bitmap, RefusedCreationLeavesNoImage) {
    struct Case {
        const char* what;
        std::function<Status(cBitmap&)> create;
    };
    const std::vector<Case> cases = {
        {"no width", [](cBitmap& b) { return b.CreateFromScan0(0, 5, kPixelFormat32bppRGB); }},
        {"negative height",
         [](cBitmap& b) { return b.CreateFromScan0(5, -1, kPixelFormat32bppRGB); }},
        {"8-bit indexed format", [](cBitmap& b) { return b.CreateFromScan0(5, 5, 0x00030803); }},
        {"empty picture",
         [](cBitmap& b) { return b.CreateFromPicture(capture::CapturedPicture()); }},
    };
    // Each case gets a fresh log and bitmap. A refusal must leave the bitmap without a handle or
    // size, set CurErr and also reach the handler.
    for (const auto& c : cases) {
        ErrorLog log;
        cBitmap bitmap(log.handler());
        EXPECT_EQ(c.create(bitmap), Status::InvalidParameter) << c.what;
        EXPECT_EQ(bitmap.Handle(), nullptr) << c.what;
        EXPECT_EQ(bitmap.Width(), 0) << c.what;
        EXPECT_EQ(bitmap.Height(), 0) << c.what;
        EXPECT_EQ(bitmap.CurErr(), Status::InvalidParameter) << c.what;
        ASSERT_FALSE(log.statuses.empty()) << c.what;
        EXPECT_EQ(log.statuses.front(), Status::InvalidParameter) << c.what;
    }
}

TEST(Bitmap, CreationReportsSizeAndFormat) {
    cBitmap bitmap;
    ASSERT_EQ(bitmap.CreateFromScan0(1024, 768, kPixelFormat24bppRGB), Status::Ok);
    EXPECT_EQ(bitmap.Width(), 1024);
    EXPECT_EQ(bitmap.Height(), 768);
    EXPECT_EQ(bitmap.PixelFormat(), kPixelFormat24bppRGB);
    EXPECT_EQ(bitmap.CurErr(), Status::Ok);
    const Pixels pixels = ImagePixels(bitmap);
    // A newly created bitmap starts all black, with every channel byte zero.
    EXPECT_TRUE(std::all_of(pixels.rgb.begin(), pixels.rgb.end(), [](auto v) { return v == 0; }));
}

TEST(Graphics, RefusesWhatItCannotDraw) {
    ErrorLog log;
    cGraphics graphics(log.handler());
    cBitmap source;
    ASSERT_EQ(source.CreateFromScan0(4, 4, kPixelFormat32bppRGB), Status::Ok);

    // With no target bound yet, drawing is refused as a bad parameter, not as the wrong state.
    EXPECT_EQ(graphics.DrawImageRectI(source.Handle(), 0, 0, 2, 2), Status::InvalidParameter);
    EXPECT_EQ(graphics.GetGraphicsContext(nullptr), Status::InvalidParameter);
    // Modes 8 and -1 are refused, while mode 5 is accepted in the drawing tests below.
    EXPECT_EQ(graphics.SetInterpolationMode(8), Status::InvalidParameter);
    EXPECT_EQ(graphics.SetInterpolationMode(-1), Status::InvalidParameter);
    {
        cBitmap target;
        ASSERT_EQ(target.CreateFromScan0(4, 4, kPixelFormat32bppRGB), Status::Ok);
        ASSERT_EQ(graphics.GetGraphicsContext(target.Handle()), Status::Ok);
        // A null source is refused even with a target bound.
        EXPECT_EQ(graphics.DrawImageRectI(nullptr, 0, 0, 2, 2), Status::InvalidParameter);
    }
    // The image it drew into has gone.
    EXPECT_EQ(graphics.DrawImageRectI(source.Handle(), 0, 0, 2, 2), Status::WrongState);
    EXPECT_EQ(graphics.CurErr(), Status::WrongState);
    // Successful calls log nothing, so the log holds the five refusals in call order and then the
    // one wrong-state report.
    EXPECT_EQ(log.statuses, (std::vector<Status>{Status::InvalidParameter, Status::InvalidParameter,
                                                 Status::InvalidParameter, Status::InvalidParameter,
                                                 Status::InvalidParameter, Status::WrongState}));
}

TEST(Graphics, DrawsIntoARectangleAndClipsAtTheEdges) {
    const auto red = MakePicture(2, 2, [](int, int) { return Rgb{255, 0, 0}; });
    cBitmap source;
    cBitmap target;
    ASSERT_EQ(source.CreateFromPicture(red), Status::Ok);
    ASSERT_EQ(target.CreateFromScan0(10, 10, kPixelFormat32bppRGB), Status::Ok);
    cGraphics graphics;
    ASSERT_EQ(graphics.GetGraphicsContext(target.Handle()), Status::Ok);
    // Mode 5 is the nearest-neighbour value in the scaling tests, so the 2x2 red source stays pure
    // red when stretched.
    ASSERT_EQ(graphics.SetInterpolationMode(5), Status::Ok);
    // Covers x 3 to 6 and y 4 to 6.
    ASSERT_EQ(graphics.DrawImageRectI(source.Handle(), 3, 4, 4, 3), Status::Ok);
    // The 5x5 rectangle at (8,9) runs off the 10x10 target and is clipped to x 8 and 9 on row 9
    // alone.
    ASSERT_EQ(graphics.DrawImageRectI(source.Handle(), 8, 9, 5, 5), Status::Ok);
    // A zero-width rectangle draws nothing but still returns Ok.
    ASSERT_EQ(graphics.DrawImageRectI(source.Handle(), 0, 0, 0, 5), Status::Ok);

    const Pixels pixels = ImagePixels(target);
    ASSERT_EQ(pixels.width, 10);
    // Everything outside the two rectangles must keep the initial black.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inFirst = x >= 3 && x < 7 && y >= 4 && y < 7;
            const bool inSecond = x >= 8 && y >= 9;
            EXPECT_EQ(pixels.at(x, y), (inFirst || inSecond ? Rgb{255, 0, 0} : Rgb{0, 0, 0}))
                << x << "," << y;
        }
    }
}

// The scaled image is computed only when it is saved; by then the source
// bitmap and the picture may be long gone.
TEST(Graphics, DrawingOutlivesSourceAndPicture) {
    cBitmap target;
    ASSERT_EQ(target.CreateFromScan0(6, 4, kPixelFormat32bppRGB), Status::Ok);
    {
        auto picture =
            std::make_unique<capture::CapturedPicture>(MakePicture(12, 8, [](int x, int) {
                return Rgb{x < 6 ? 200 : 20, 100, 50};
            }));
        cBitmap source;
        ASSERT_EQ(source.CreateFromPicture(*picture), Status::Ok);
        // Freeing the picture right after creation checks that the source bitmap no longer needs
        // the picture's bytes.
        picture.reset();
        cGraphics graphics;
        ASSERT_EQ(graphics.GetGraphicsContext(target.Handle()), Status::Ok);
        ASSERT_EQ(graphics.SetInterpolationMode(5), Status::Ok);
        // Halves 12x8 into 6x4. The left six source columns hold red 200 and land in target
        // columns 0 to 2; the right ones hold red 20 and land in columns 3 to 5.
        ASSERT_EQ(graphics.DrawImageRectI(source.Handle(), 0, 0, 6, 4), Status::Ok);
    }
    // Another capture of the same size must not take over those pixels.
    cBitmap other;
    ASSERT_EQ(other.CreateFromPicture(MakePicture(12, 8,
                                                  [](int, int) {
                                                      return Rgb{1, 2, 3};
                                                  })),
              Status::Ok);

    TempDir dir;
    // The encoder is chosen by looking up the *.png extension.
    const Guid png = *target.EncoderClsid(target.ExtensionExists("*.png"));
    // No encoder parameters are passed.
    ASSERT_EQ(target.SaveToFile((dir / "a.png").string(), png, nullptr), Status::Ok);
    const Pixels saved = DecodeFile(dir / "a.png");
    // Pixel (0,0) comes from the left half and (5,3) from the right, so the saved colours show
    // that the 6x4 result came from the first picture and not from the later one.
    EXPECT_EQ(saved.at(0, 0), (Rgb{200, 100, 50}));
    EXPECT_EQ(saved.at(5, 3), (Rgb{20, 100, 50}));
}

} // namespace
} // namespace tavrel::imaging::test
