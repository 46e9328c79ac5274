// Draws the pictures of the themes that come with the program and writes each
// theme's file: theme_art <theme folder>. Every picture is drawn here in code,
// at the size of the control that shows it.
#include "palette.h"
#include "persist/theme_file.h"
#include "pictures.h"

#include <QDir>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

using tavrel::art::Palette;
using tavrel::persist::PictureGroup;
using tavrel::persist::PictureSlot;
using tavrel::persist::ThemeColour;

struct Picture {
    std::string file;
    QImage image;
    const char* format = "PNG";
};

Picture Draw(const Palette& palette, PictureSlot slot) {
    using namespace tavrel::art;
    static const char* const kPages[4] = {"general", "capture", "resize", "options"};
    const auto index = static_cast<std::size_t>(slot.index);
    switch (slot.group) {
    case PictureGroup::Background:
        // The largest picture, read at every start: an uncompressed BMP
        // reads in a quarter of the time a PNG takes to decode.
        return {"background.bmp", Background(palette).convertToFormat(QImage::Format_RGB32), "BMP"};
    case PictureGroup::Line:
        return {"line.png", Separator(palette)};
    case PictureGroup::MainBtn: {
        const bool hover = index >= 4;
        return {std::string("page-") + kPages[index % 4] + (hover ? "-hover" : "") + ".png",
                PageButton(palette, static_cast<int>(index % 4), hover)};
    }
    case PictureGroup::Act:
        return {index == 0 ? "action.png" : "action-hover.png", ActionButton(palette, index == 1)};
    case PictureGroup::Peq:
        return {index == 0 ? "small.png" : "small-hover.png", SmallButton(palette, index == 1)};
    case PictureGroup::Other:
        break;
    }
    const bool hover = index >= 2;
    if (index % 2 == 0) {
        return {hover ? "tray-hover.png" : "tray.png", TrayButton(palette, hover)};
    }
    return {hover ? "help-hover.png" : "help.png", HelpButton(palette, hover)};
}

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
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour.blue(), colour.green(), colour.red());
    return text;
}

bool WriteTheme(const QString& themeFolder, const Palette& palette) {
    const QString pictureFolder = themeFolder + "/" + QString::fromStdString(palette.name);
    if (!QDir().mkpath(pictureFolder)) {
        std::fprintf(stderr, "theme_art: cannot create %s\n", qPrintable(pictureFolder));
        return false;
    }
    std::string lines;
    for (const tavrel::persist::ThemeLine& line : tavrel::persist::kThemeLines) {
        if (line.kind == tavrel::persist::ThemeLine::Kind::Colour) {
            lines += ColourLine(ColourOf(palette, line.colour)) + "\r\n";
            continue;
        }
        const Picture picture = Draw(palette, line.picture);
        const QString path = pictureFolder + "/" + QString::fromStdString(picture.file);
        if (!picture.image.save(path, picture.format)) {
            std::fprintf(stderr, "theme_art: cannot write %s\n", qPrintable(path));
            return false;
        }
        lines += palette.name + "/" + picture.file + "\r\n";
    }
    const std::string file = themeFolder.toStdString() + "/" + palette.name + ".txt";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << lines;
    out.close();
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
    for (const Palette& palette : {tavrel::art::LightPalette(), tavrel::art::DarkPalette()}) {
        if (!WriteTheme(folder, palette)) {
            return 1;
        }
    }
    return 0;
}
