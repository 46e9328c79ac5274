// Theme pictures read through the program's reader look exactly as the
// toolkit's own decoder reads them, whichever path the reader takes.
#include "app/picture_file.h"
#include "tests/ui/test_folder.h"
#include "ui/bmp32.h"

#include <QFile>
#include <QImageReader>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::app {
namespace {

// Seven by five, so that rows are not a multiple of any vector width, with
// every alpha level the themes use.
std::vector<std::uint32_t> Pixels() {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t i = 0; i < 35; ++i) {
        const std::uint32_t alpha = (i * 37) % 256;
        pixels.push_back(alpha << 24 | (i * 7) << 16 | (255 - i) << 8 | (i * 3));
    }
    return pixels;
}

QString Write(const ui::test::TestFolder& folder, const std::string& name,
              const std::vector<std::uint8_t>& bytes) {
    const QString path = QString::fromStdString((folder.path() / name).string());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

QImage ToolkitRead(const QString& path) {
    QImageReader reader(path);
    return reader.read();
}

struct PictureCase {
    const char* name;
    bool alpha;
    bool topDown;
};

TEST(PictureFile, ThirtyTwoBitBitmapsReadAsTheToolkitReadsThem) {
    const ui::test::TestFolder folder;
    for (const PictureCase& c :
         {PictureCase{"alpha.bmp", true, false}, PictureCase{"opaque.bmp", false, false},
          PictureCase{"alpha-top-down.bmp", true, true},
          PictureCase{"opaque-top-down.bmp", false, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = ui::EncodeBmp32(7, 5, Pixels(), c.alpha);
        if (c.topDown) {
            // The same picture with its rows stored from the top.
            const auto layout = ui::ParseBmp32(bytes);
            ASSERT_TRUE(layout);
            std::vector<std::uint8_t> flipped(
                bytes.begin(), bytes.begin() + static_cast<long>(layout->pixelOffset));
            for (int row = 4; row >= 0; --row) {
                const auto begin =
                    bytes.begin() + static_cast<long>(layout->pixelOffset) + row * 28;
                flipped.insert(flipped.end(), begin, begin + 28);
            }
            const std::int32_t height = -5;
            std::memcpy(flipped.data() + 22, &height, 4);
            bytes = flipped;
        }
        const QString path = Write(folder, c.name, bytes);

        const QImage ours = ReadBmp32File(path);
        const QImage toolkit = ToolkitRead(path);

        ASSERT_FALSE(toolkit.isNull());
        ASSERT_EQ(ours.size(), QSize(7, 5));
        EXPECT_EQ(ReadPictureFile(path), ours);
        EXPECT_EQ(ours.hasAlphaChannel(), c.alpha);
        EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32),
                  toolkit.convertToFormat(QImage::Format_ARGB32));
        if (c.alpha) {
            EXPECT_EQ(ours.pixel(0, 0), Pixels()[0]);
            EXPECT_EQ(ours.pixel(6, 4), Pixels()[34]);
        }
    }
}

// Bitmaps of other forms, and files whose name tells the wrong format, go
// the toolkit's way; a file cut short reads as nothing either way.
TEST(PictureFile, OtherFilesReadTheToolkitWay) {
    const ui::test::TestFolder folder;
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    const QString rgb24 = QString::fromStdString((folder.path() / "rgb24.bmp").string());
    ASSERT_TRUE(picture.save(rgb24, "BMP"));
    const QString png = QString::fromStdString((folder.path() / "named.bmp").string());
    ASSERT_TRUE(picture.save(png, "PNG"));
    std::vector<std::uint8_t> cut = ui::EncodeBmp32(7, 5, Pixels(), true);
    cut.resize(cut.size() / 2);
    const QString shortFile = Write(folder, "short.bmp", cut);

    for (const QString& path : {rgb24, png}) {
        SCOPED_TRACE(path.toStdString());
        const QImage ours = ReadPictureFile(path);
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours.convertToFormat(QImage::Format_RGB32), picture);
    }
    EXPECT_TRUE(ReadBmp32File(rgb24).isNull());
    EXPECT_TRUE(ReadBmp32File(shortFile).isNull());
    EXPECT_EQ(ReadPictureFile(shortFile).isNull(), ToolkitRead(shortFile).isNull());
    EXPECT_TRUE(
        ReadPictureFile(QString::fromStdString((folder.path() / "none.bmp").string())).isNull());
}

// A theme's picture that is no regular file reads as nothing, at once: a FIFO
// would otherwise wait for a writer for ever, and the start with it. A link
// to a picture reads as the picture.
TEST(PictureFile, OnlyRegularFilesAreReadLinksIncluded) {
    const ui::test::TestFolder folder;
    const QString picture = Write(folder, "picture.bmp", ui::EncodeBmp32(7, 5, Pixels(), true));
    const std::filesystem::path link = folder.path() / "link.bmp";
    std::filesystem::create_symlink(folder.path() / "picture.bmp", link);
    EXPECT_EQ(ReadPictureFile(QString::fromStdString(link.string())), ReadBmp32File(picture));
    EXPECT_FALSE(ReadBmp32File(QString::fromStdString(link.string())).isNull());

    for (const char* name : {"fifo.bmp", "fifo.png", "fifo.jpg"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path fifo = folder.path() / name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const QString path = QString::fromStdString(fifo.string());
        EXPECT_TRUE(ReadPictureFile(path).isNull());
        EXPECT_TRUE(ReadBmp32File(path).isNull());
    }
    EXPECT_TRUE(ReadPictureFile(QString::fromStdString(folder.path().string())).isNull());
}

} // namespace
} // namespace tavrel::app
