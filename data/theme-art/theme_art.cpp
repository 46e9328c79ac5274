// Draws the pictures of the themes that come with the program and writes each
// theme's file: theme_art <theme folder>. Every picture is drawn here in code,
// at the size of the control that shows it.
#include "palette.h"
#include "persist/theme_file.h"
#include "pictures.h"
#include "ui/bmp32.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using tavrel::art::Palette;
using tavrel::persist::PictureGroup;
using tavrel::persist::PictureSlot;
using tavrel::persist::ThemeColour;

// Every picture is an uncompressed 32-bit BMP: the program reads that form
// with one copy per row, several times faster at start-up than decoding PNG.
struct Picture {
    // The picture's name inside the theme's own folder; the theme file also lists it after the
    // folder name.
    std::string file;
    // SaveBmp keeps alpha only when this image has an alpha channel.
    QImage image;
};

// Maps a slot of the theme file to its file name and drawing. For MainBtn, indices 0 to 3 are the
// plain pages and 4 to 7 their hover forms, so index 5 gives "page-capture-hover.bmp".
Picture Draw(const Palette& palette, PictureSlot slot) {
    using namespace tavrel::art;
    static const char* const kPages[4] = {"general", "capture", "resize", "options"};
    const auto index = static_cast<std::size_t>(slot.index);
    switch (slot.group) {
    case PictureGroup::Background:
        // Converted to RGB32 so the background is saved without alpha.
        return {"background.bmp", Background(palette).convertToFormat(QImage::Format_RGB32)};
    case PictureGroup::Line:
        return {"line.bmp", Separator(palette)};
    case PictureGroup::MainBtn: {
        const bool hover = index >= 4;
        return {std::string("page-") + kPages[index % 4] + (hover ? "-hover" : "") + ".bmp",
                PageButton(palette, static_cast<int>(index % 4), hover)};
    }
    case PictureGroup::Act:
        // Index 0 is the plain pill; any other index gets the hover name, but it is drawn hovered
        // only at 1.
        return {index == 0 ? "action.bmp" : "action-hover.bmp", ActionButton(palette, index == 1)};
    case PictureGroup::Peq:
        return {index == 0 ? "small.bmp" : "small-hover.bmp", SmallButton(palette, index == 1)};
    case PictureGroup::Other:
        break;
    }
    // Other, and any value outside the cases above, ends here: index 0 tray, 1 help, 2 tray-hover,
    // 3 help-hover.
    const bool hover = index >= 2;
    if (index % 2 == 0) {
        return {hover ? "tray-hover.bmp" : "tray.bmp", TrayButton(palette, hover)};
    }
    return {hover ? "help-hover.bmp" : "help.bmp", HelpButton(palette, hover)};
}

bool SaveBmp(const QImage& picture, const QString& path) {
    // ARGB32 rather than premultiplied, so the stored colours are straight, not scaled by alpha.
    const bool alpha = picture.hasAlphaChannel();
    const QImage image =
        picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width()) *
                   static_cast<std::size_t>(image.height()));
    // Rows are gathered top row first into one contiguous block for EncodeBmp32.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    const std::vector<std::uint8_t> bytes =
        tavrel::ui::EncodeBmp32(image.width(), image.height(), pixels, alpha);
    QFile out(path);
    // The chain stops at its first false, so no file is opened when the encoding came back empty;
    // a short write or a failed flush also returns false.
    return !bytes.empty() && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
           out.flush();
}

// CheckBack and any other value give checkBack.
QColor ColourOf(const Palette& palette, ThemeColour colour) {
    switch (colour) {
    case ThemeColour::Text:
        return palette.text;
    case ThemeColour::ButtonText:
        return palette.buttonText;
    case ThemeColour::Status:
        return palette.status;
    case ThemeColour::Title:
        return palette.title;
    case ThemeColour::CheckBack:
        break;
    }
    return palette.checkBack;
}

// A colour line: blue, green, red as six hexadecimal digits.
std::string ColourLine(QColor colour) {
    char text[8];
    // Two hex digits per channel plus the terminator fill the 8 chars; red 0x12, green 0x34 and
    // blue 0x56 give "563412".
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour.blue(), colour.green(), colour.red());
    return text;
}

bool WriteTheme(const QString& themeFolder, const Palette& palette) {
    // Pictures go into a subfolder named after the theme, next to the theme's text file.
    const QString pictureFolder = themeFolder + "/" + QString::fromStdString(palette.name);
    if (!QDir().mkpath(pictureFolder)) {
        std::fprintf(stderr, "theme_art: cannot create %s\n", qPrintable(pictureFolder));
        return false;
    }
    std::string lines;
    // The theme file gets one line per entry of kThemeLines, in its order: a colour value or a
    // relative picture path.
    for (const tavrel::persist::ThemeLine& line : tavrel::persist::kThemeLines) {
        if (line.kind == tavrel::persist::ThemeLine::Kind::Colour) {
            lines += ColourLine(ColourOf(palette, line.colour)) + "\r\n";
            continue;
        }
        // Each picture is saved before the next line is built, so the first failure stops the
        // theme, leaving the pictures already written and no text file.
        const Picture picture = Draw(palette, line.picture);
        const QString path = pictureFolder + "/" + QString::fromStdString(picture.file);
        if (!SaveBmp(picture.image, path)) {
            std::fprintf(stderr, "theme_art: cannot write %s\n", qPrintable(path));
            return false;
        }
        lines += palette.name + "/" + picture.file + "\r\n";
    }
    const std::string file = themeFolder.toStdString() + "/" + palette.name + ".txt";
    // Binary mode keeps the "\r\n" line ends as they are.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << lines;
    out.close();
    // close() flushes, so a failed write during close shows in the stream state checked here.
    if (!out) {
        std::fprintf(stderr, "theme_art: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: theme_art <theme folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Light first, then dark; the dark theme is not written when the light one fails.
    for (const Palette& palette : {tavrel::art::LightPalette(), tavrel::art::DarkPalette()}) {
        if (!WriteTheme(folder, palette)) {
            return 1;
        }
    }
    return 0;
}
