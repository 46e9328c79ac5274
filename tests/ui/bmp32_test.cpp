/*
 * Checks that EncodeBmp32 and ParseBmp32 agree, using a 3 by 2 image. The tests read pixels
 * straight out of the encoded bytes at the offsets in the reported Bmp32Layout. Word and SetWord
 * read and patch little-endian 32-bit header fields, so a test can change one field of a freshly
 * encoded file and expect the parser to refuse it. ParseBmp32Header is checked against ParseBmp32
 * when it is given only the first kBmp32LongestHeader bytes and the file's size. EncodeBmp32 must
 * return an empty vector when the sides do not match the pixel count.
 */
#include "ui/bmp32.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

// Three columns, two rows, every pixel different, alpha included.
const std::vector<std::uint32_t> kPixels = {0x80FF0000, 0xFF00FF00, 0x000000FF,
                                            0x40123456, 0xC0ABCDEF, 0xFF000000};

// Reads four bytes from `at` as a little-endian word. The loop starts at the highest byte and
// shifts earlier bytes up by 8 each step, so bytes 01 02 03 04 give 0x04030201. There is no bounds
// check, so `at + 3` must lie inside the file.
std::uint32_t Word(const std::vector<std::uint8_t>& file, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | file[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// The inverse of Word: byte i gets bits 8i to 8i+7, lowest byte first. It writes in place and
// never grows the vector, so `at + 3` must already be inside it.
void SetWord(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The pixel at (x, y) from the top, as the layout says where it is stored.
std::uint32_t StoredPixel(const std::vector<std::uint8_t>& file, const Bmp32Layout& layout, int x,
                          int y) {
    // A bottom-up file stores the bottom row first, so in a file of height 2 the top row y = 0 is
    // stored as row 1.
    const int row = layout.bottomUp ? layout.height - 1 - y : y;
    // Rows of 4-byte pixels are packed with no gap. For example, (2, 0) in this bottom-up 3 by 2
    // file sits at pixelOffset + (1 * 3 + 2) * 4 = pixelOffset + 20.
    return Word(file, layout.pixelOffset + static_cast<std::size_t>(row * layout.width + x) * 4);
}

TEST(Bmp32, WrittenFilesReadBackPixelForPixel) {
    // The same pixels are written once keeping alpha and once without it; both must parse to the
    // same layout apart from the alpha flag.
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha);
        const std::vector<std::uint8_t> file = EncodeBmp32(3, 2, kPixels, alpha);
        const auto layout = ParseBmp32(file);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->width, 3);
        EXPECT_EQ(layout->height, 2);
        EXPECT_EQ(layout->alpha, alpha);
        EXPECT_TRUE(layout->bottomUp);
        // The file ends exactly after the last pixel: the pixel offset plus 3 * 2 * 4 = 24 bytes,
        // with nothing trailing.
        EXPECT_EQ(file.size(), layout->pixelOffset + 3 * 2 * 4);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const std::uint32_t written = kPixels[static_cast<std::size_t>(y * 3 + x)];
                // Without alpha, the top byte of each stored pixel is forced to 0xFF, so
                // 0x000000FF is expected as 0xFF0000FF. With alpha the pixel must come back
                // unchanged.
                EXPECT_EQ(StoredPixel(file, *layout, x, y), alpha ? written : written | 0xFF000000)
                    << x << "," << y;
            }
        }
    }
}

TEST(Bmp32, TopDownRowsAreTold) {
    std::vector<std::uint8_t> file = EncodeBmp32(3, 2, kPixels, true);
    // A negative height in the height field marks top-down rows. The parser must report the
    // magnitude, 2, with bottomUp false.
    SetWord(file, 22, static_cast<std::uint32_t>(-2));
    const auto layout = ParseBmp32(file);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->height, 2);
    EXPECT_FALSE(layout->bottomUp);
}

// A named change made in place to a freshly encoded file. The name is printed when the parser
// wrongly accepts the result.
struct OtherForm {
    std::string name;
    std::function<void(std::vector<std::uint8_t>&)> change;
};

// Files in any other form, or that do not hold what their header says, are
// left to the general reader.
TEST(Bmp32, OtherFormsAndShortFilesAreNotTaken) {
    // Each change touches a single header field or the file's length. The case names tell which
    // field each offset holds. 0x80000000 is the one 32-bit height whose magnitude has no positive
    // int32.
    const std::vector<OtherForm> forms = {
        {"not a bitmap", [](auto& f) { f[0] = 'P'; }},
        {"24 bits", [](auto& f) { f[28] = 24; }},
        {"run-length coded", [](auto& f) { SetWord(f, 30, 1); }},
        {"red and blue swapped", [](auto& f) { SetWord(f, 54, 0x000000FF); }},
        {"another alpha mask", [](auto& f) { SetWord(f, 66, 0x0F000000); }},
        {"an older header", [](auto& f) { SetWord(f, 14, 12); }},
        {"a version 4 header without bit fields", [](auto& f) { SetWord(f, 30, 0); }},
        {"pixels inside the header", [](auto& f) { SetWord(f, 10, 20); }},
        {"no width", [](auto& f) { SetWord(f, 18, 0); }},
        {"negative width", [](auto& f) { SetWord(f, 18, static_cast<std::uint32_t>(-3)); }},
        {"no height", [](auto& f) { SetWord(f, 22, 0); }},
        {"a side too large", [](auto& f) { SetWord(f, 18, 100000); }},
        {"most negative height", [](auto& f) { SetWord(f, 22, 0x80000000); }},
        {"last pixel missing", [](auto& f) { f.pop_back(); }},
        {"pixels past the end", [](auto& f) { SetWord(f, 10, Word(f, 10) + 4); }},
        {"header cut short", [](auto& f) { f.resize(60); }},
        {"file header only", [](auto& f) { f.resize(14); }},
    };
    for (const OtherForm& form : forms) {
        // A fresh file for every case, so each case tests one change on its own and not the sum of
        // earlier ones.
        std::vector<std::uint8_t> file = EncodeBmp32(3, 2, kPixels, true);
        form.change(file);
        EXPECT_FALSE(ParseBmp32(file)) << form.name;
    }
    // An empty input must be refused too, not read past its end.
    EXPECT_FALSE(ParseBmp32({}));
}

TEST(Bmp32, TheHeaderAloneTellsTheLayoutOfAFileOfKnownSize) {
    const std::vector<std::uint8_t> file = EncodeBmp32(3, 2, kPixels, true);
    // Only the first kBmp32LongestHeader bytes are shown to the header parser; the total size is
    // passed separately.
    const std::span<const std::uint8_t> head(file.data(), kBmp32LongestHeader);
    const auto layout = ParseBmp32Header(head, file.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->pixelOffset, ParseBmp32(file)->pixelOffset);
    // One byte short of the real size puts the last pixel past the end.
    EXPECT_FALSE(ParseBmp32Header(head, file.size() - 1)) << "pixels past the end";
    // A file size smaller than the head that was read cannot be consistent.
    EXPECT_FALSE(ParseBmp32Header(head, head.size() - 1)) << "a head longer than the file";
}

TEST(Bmp32, SizesThatDoNotMatchThePixelsWriteNothing) {
    // 2 by 2 needs 4 pixels but kPixels holds 6. Zero sides with no pixels, and negative sides,
    // must write nothing either.
    EXPECT_TRUE(EncodeBmp32(2, 2, kPixels, true).empty());
    EXPECT_TRUE(EncodeBmp32(0, 0, {}, true).empty());
    EXPECT_TRUE(EncodeBmp32(-3, -2, kPixels, false).empty());
}

} // namespace
} // namespace tavrel::ui
