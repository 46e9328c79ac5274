/*
 * Maps the lines of a theme file to picture slots and colours, and reads them in order.
 * kThemeLines is the fixed table: entry n describes line n + 1, with 18 pictures followed by 5
 * colours. ReadThemeLines walks that table alongside the file's lines, turning picture lines into
 * paths under the theme folder and colour lines into integers, and hands each one to a
 * ThemeReceiver. LoadThemeFile opens the file the listing names, and ListThemeNames builds that
 * listing.
 */
#include "persist/theme_file.h"

#include "ui/directory_listing.h"
#include "ui/numbers.h"

#include <algorithm>

namespace tavrel::persist {

namespace {

// Picture entries carry Text as an unused colour, and Colour entries carry Background 0 as an
// unused slot. Only kind decides which field is read.
constexpr ThemeLine Picture(PictureGroup group, int index) {
    return {ThemeLine::Kind::Picture, {group, index}, ThemeColour::Text};
}
constexpr ThemeLine Colour(ThemeColour colour) {
    return {ThemeLine::Kind::Colour, {PictureGroup::Background, 0}, colour};
}

// The parts are joined as text rather than with operator/, so the name "/x" under "themes" gives
// "themes//x" and stays inside the folder.
std::filesystem::path Join(const std::filesystem::path& folder, std::string_view name) {
    std::string path = folder.string();
    path += '/';
    path += name;
    return path;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

using enum PictureGroup;

const std::array<ThemeLine, kThemeLineCount> kThemeLines = {{
    Picture(Background, 0),
    Picture(Line, 0),
    Picture(MainBtn, 0),
    Picture(MainBtn, 4),
    Picture(MainBtn, 1),
    Picture(MainBtn, 5),
    Picture(MainBtn, 2),
    Picture(MainBtn, 6),
    Picture(MainBtn, 3),
    Picture(MainBtn, 7),
    Picture(Act, 0),
    Picture(Act, 1),
    Picture(Peq, 0),
    Picture(Peq, 1),
    Picture(Other, 0),
    Picture(Other, 2),
    Picture(Other, 1),
    Picture(Other, 3),
    Colour(ThemeColour::Text),
    Colour(ThemeColour::ButtonText),
    Colour(ThemeColour::Status),
    Colour(ThemeColour::Title),
    Colour(ThemeColour::CheckBack),
}};

std::filesystem::path ThemeFilePath(const std::filesystem::path& themeFolder,
                                    std::string_view name) {
    std::string file(name);
    file += ".txt";
    return Join(themeFolder, file);
}

std::filesystem::path ThemePicturePath(const std::filesystem::path& themeFolder,
                                       std::string_view line) {
    std::string name(ui::TrimBlanks(line));
    std::replace(name.begin(), name.end(), '\\', '/');
    return Join(themeFolder, name);
}

std::optional<std::int32_t> ParseThemeColour(std::string_view line) {
    const std::string_view digits = ui::TrimBlanks(line);
    std::uint32_t value = 0;
    int significant = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // Leading zeros are not counted, so "00FFFFFFFF" still parses with eight significant
        // digits. A ninth significant digit returns none before the shift could push bits out.
        if (significant > 0 || digit != 0) {
            if (++significant > 8) {
                return std::nullopt;
            }
        }
        // For example, "FF" gives 15, then (15 << 4) | 15 = 255.
        value = (value << 4U) | static_cast<std::uint32_t>(digit);
    }
    // Eight digits fill the 32 bits, so "FFFFFFFF" is -1, as the hexadecimal
    // form of a signed 32-bit number reads.
    return static_cast<std::int32_t>(value);
}

std::vector<std::string> ListThemeNames(const std::filesystem::path& themeFolder) {
    std::vector<std::string> names;
    for (const std::string& file : ui::ListFiles(themeFolder, "*.txt").names) {
        // The pattern matched, so the name ends in four one-byte characters.
        std::string name = file.substr(0, file.size() - 4);
        // The comparison is case-sensitive, so "default.txt" is still listed.
        if (name != kDefaultThemeName) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

bool ReadThemeLines(ui::AnsiLineReader& lines, const std::filesystem::path& themeFolder,
                    ThemeReceiver& receiver) {
    // One file line is read per table entry, so lines after the 23rd are never read.
    for (const ThemeLine& entry : kThemeLines) {
        const std::optional<std::string> line = lines.next();
        if (!line) {
            return false;
        }
        if (entry.kind == ThemeLine::Kind::Picture) {
            if (!receiver.loadPicture(entry.picture, ThemePicturePath(themeFolder, *line))) {
                return false;
            }
        } else {
            const std::optional<std::int32_t> value = ParseThemeColour(*line);
            if (!value) {
                return false;
            }
            // Each colour is applied as soon as its line is read, so a later failure leaves the
            // earlier colours set.
            receiver.setColour(entry.colour, *value);
        }
    }
    return true;
}

bool LoadThemeFile(const std::filesystem::path& themeFolder, std::string_view name,
                   ThemeReceiver& receiver) {
    // The list offers "Dark" also for "Dark.TXT": open the file it found.
    ui::AnsiFileLines file = ui::ReadAnsiFile(ui::ListedFile(themeFolder, name, ".txt"));
    // If the file cannot be read, the receiver is never called.
    return file.ok() && ReadThemeLines(file.lines, themeFolder, receiver);
}

} // namespace tavrel::persist
