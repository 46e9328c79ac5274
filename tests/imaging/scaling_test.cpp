#include "imaging/c_bitmap.h"
#include "tests/imaging/imaging_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tavrel::imaging::test {
namespace {

// The five modes of the filter list, by their stored values.
constexpr int kBilinear = 3;
constexpr int kBicubic = 4;
constexpr int kNearest = 5;
constexpr int kBilinearPlus = 6;
constexpr int kBicubicPlus = 7;
constexpr int kModes[] = {kBilinear, kBicubic, kNearest, kBilinearPlus, kBicubicPlus};

struct Resize {
    int fromWidth, fromHeight, toWidth, toHeight;
};

// Whatever the mode and the factors, the drawing fills exactly the target,
// and a flat colour stays that colour up to the borders.
TEST(Scaling, EveryModeFillsExactlyTheTarget) {
    const Resize sizes[] = {
        {1920, 1080, 1024, 768}, // the default absolute size
        {1023, 767, 512, 384},   // 50 % of odd sizes, halves rounded to even
        {7, 5, 13, 3},           // wider and flatter at once
        {3, 2, 1, 1},
        {1, 1, 5, 7},
        {800, 600, 801, 599},
        {333, 91, 100, 90},
    };
    const Rgb colour{10, 200, 30};
    for (const auto& size : sizes) {
        const auto picture =
            MakePicture(size.fromWidth, size.fromHeight, [&](int, int) { return colour; });
        for (int mode : kModes) {
            Scaled s = Scale(picture, size.toWidth, size.toHeight, mode);
            const Pixels pixels = ImagePixels(*s.target);
            const std::string where =
                std::to_string(size.fromWidth) + "x" + std::to_string(size.fromHeight) + " -> " +
                std::to_string(size.toWidth) + "x" + std::to_string(size.toHeight) + " mode " +
                std::to_string(mode);
            ASSERT_EQ(pixels.width, size.toWidth) << where;
            ASSERT_EQ(pixels.height, size.toHeight) << where;
            for (int y = 0; y < pixels.height; ++y) {
                for (int x = 0; x < pixels.width; ++x) {
                    const Rgb p = pixels.at(x, y);
                    ASSERT_LE(std::abs(p.r - colour.r) + std::abs(p.g - colour.g) +
                                  std::abs(p.b - colour.b),
                              3)
                        << where << " at " << x << "," << y;
                }
            }
        }
    }
}

Pixels ScaleRow(const std::vector<int>& row, int toWidth, int mode) {
    const auto picture = MakePicture(static_cast<int>(row.size()), 1, [&](int x, int) {
        const int v = row[static_cast<std::size_t>(x)];
        return Rgb{v, v, v};
    });
    return ImagePixels(*Scale(picture, toWidth, 1, mode).target);
}

std::vector<int> Reds(const Pixels& pixels) {
    std::vector<int> reds;
    for (int x = 0; x < pixels.width; ++x) {
        reds.push_back(pixels.at(x, 0).r);
    }
    return reds;
}

// Pixel centres line up: no half-pixel drift to one side.
TEST(Scaling, SamplesAtPixelCentres) {
    EXPECT_EQ(Reds(ScaleRow({0, 10, 20, 30, 40, 50}, 2, kNearest)), (std::vector<int>{10, 40}));
    EXPECT_EQ(Reds(ScaleRow({0, 100, 200}, 6, kNearest)),
              (std::vector<int>{0, 0, 100, 100, 200, 200}));
    EXPECT_EQ(Reds(ScaleRow({0, 100, 200}, 6, kBilinear)),
              (std::vector<int>{0, 25, 75, 125, 175, 200}));
    EXPECT_EQ(Reds(ScaleRow({0, 10, 20, 30, 40, 50}, 2, kBicubicPlus)), (std::vector<int>{10, 40}));
}

TEST(Scaling, NearestNeighbourKeepsHardEdges) {
    const Rgb ink{0, 0, 0};
    const Rgb paper{255, 255, 255};
    const auto picture = MakePicture(5, 4, [&](int x, int y) { return (x + y) % 2 ? ink : paper; });
    for (const auto& size : {Resize{5, 4, 13, 11}, Resize{5, 4, 3, 3}}) {
        const Pixels nearest =
            ImagePixels(*Scale(picture, size.toWidth, size.toHeight, kNearest).target);
        for (int y = 0; y < nearest.height; ++y) {
            for (int x = 0; x < nearest.width; ++x) {
                const Rgb p = nearest.at(x, y);
                EXPECT_TRUE(p == ink || p == paper) << x << "," << y;
            }
        }
    }
    // The same enlargement with bilinear has in-between greys: the check above can fail.
    const Pixels bilinear = ImagePixels(*Scale(picture, 13, 11, kBilinear).target);
    EXPECT_TRUE(std::any_of(bilinear.rgb.begin(), bilinear.rgb.end(),
                            [](int v) { return v > 20 && v < 235; }));
}

// A one-pixel checkerboard shrunk to a third: sampling modes land on single
// source pixels and keep black and white, the filtered modes average to grey.
TEST(Scaling, FilteredModesAverageWhenShrinking) {
    const auto checkerboard = MakePicture(60, 45, [](int x, int y) {
        return (x + y) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
    struct Expectation {
        int mode;
        bool averages;
    };
    for (const auto& e :
         {Expectation{kNearest, false}, Expectation{kBilinear, false}, Expectation{kBicubic, false},
          Expectation{kBilinearPlus, true}, Expectation{kBicubicPlus, true}}) {
        const Pixels small = ImagePixels(*Scale(checkerboard, 20, 15, e.mode).target);
        double deviation = 0;
        for (const auto v : small.rgb) {
            deviation += std::abs(v - 127.5);
        }
        deviation /= static_cast<double>(small.rgb.size());
        if (e.averages) {
            EXPECT_LT(deviation, 10) << "mode " << e.mode;
        } else {
            EXPECT_GT(deviation, 100) << "mode " << e.mode;
        }
    }
}

} // namespace
} // namespace tavrel::imaging::test
