#include "app/picture_file.h"

#include "ui/bmp32.h"
#include "ui/file_descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace tavrel::app {
namespace {

// Reads exactly the bytes the pieces ask for, from offset on.
bool ReadPieces(int fd, std::vector<iovec>& pieces, off_t offset) {
    std::size_t first = 0;
    while (first < pieces.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
        std::size_t wanted = 0;
        for (int i = 0; i < count; ++i) {
            wanted += pieces[first + static_cast<std::size_t>(i)].iov_len;
        }
        const ssize_t got = ::preadv(fd, pieces.data() + first, count, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A short read means the file changed under us; the general reader
        // then has its own go at it.
        if (got < 0 || static_cast<std::size_t>(got) != wanted) {
            return false;
        }
        offset += got;
        first += static_cast<std::size_t>(count);
    }
    return true;
}

// Opens a picture without waiting and keeps it only when it is a regular
// file (a link to one is followed, as themes may share pictures that way). A
// FIFO or a device among a theme's pictures would otherwise hold the start
// for ever at the open or the first read.
ui::FileDescriptor OpenRegularFile(const QString& file, struct stat& status) {
    ui::FileDescriptor fd(
        ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return ui::FileDescriptor();
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return ui::FileDescriptor();
    }
    return fd;
}

// Row by row straight into the image: the toolkit's reader converts every
// pixel on its own, which for the window's background costs more than a
// millisecond at each start.
QImage ReadBmp32(int fd, const struct stat& status) {
    if constexpr (std::endian::native != std::endian::little) {
        return {};
    }
    std::array<std::uint8_t, ui::kBmp32LongestHeader> head{};
    const ssize_t headBytes = ::pread(fd, head.data(), head.size(), 0);
    if (headBytes <= 0) {
        return {};
    }
    const auto layout =
        ui::ParseBmp32Header(std::span(head.data(), static_cast<std::size_t>(headBytes)),
                             static_cast<std::uint64_t>(status.st_size));
    if (!layout) {
        return {};
    }
    QImage image(layout->width, layout->height,
                 layout->alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(layout->width) * 4;
    std::vector<iovec> rows(static_cast<std::size_t>(layout->height));
    for (int stored = 0; stored < layout->height; ++stored) {
        const int y = layout->bottomUp ? layout->height - 1 - stored : stored;
        rows[static_cast<std::size_t>(stored)] = {image.scanLine(y), rowBytes};
    }
    if (!ReadPieces(fd, rows, static_cast<off_t>(layout->pixelOffset))) {
        return {};
    }
    if (!layout->alpha) {
        // An opaque image keeps 0xFF in the unused byte.
        for (int y = 0; y < layout->height; ++y) {
            auto* pixels = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < layout->width; ++x) {
                pixels[x] |= 0xFF000000U;
            }
        }
    }
    return image;
}

} // namespace

QImage ReadBmp32File(const QString& file) {
    struct stat status {};
    const ui::FileDescriptor fd = OpenRegularFile(file, status);
    return fd.valid() ? ReadBmp32(fd.get(), status) : QImage();
}

QImage ReadPictureFile(const QString& file) {
    struct stat status {};
    const ui::FileDescriptor fd = OpenRegularFile(file, status);
    if (!fd.valid()) {
        return {};
    }
    const QByteArray suffix = QFileInfo(file).suffix().toLower().toLatin1();
    if (suffix == "bmp") {
        if (QImage image = ReadBmp32(fd.get(), status); !image.isNull()) {
            return image;
        }
    }
    // The toolkit reads from the file already checked, never opening the
    // name again.
    QFile device;
    if (!device.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return {};
    }
    if (suffix == "png" || suffix == "bmp") {
        QImageReader reader(&device, suffix);
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull()) {
            return image;
        }
        device.seek(0);
    }
    QImageReader reader(&device);
    return reader.read();
}

} // namespace tavrel::app
