#pragma once

#include "ui/ansi_text.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::persist {

// A theme is a text file "<name>.txt" in the theme folder: 18 lines that name
// picture files (relative to the theme folder), then 5 colours written as
// hexadecimal BBGGRR. Later lines are ignored.

// The window's picture slots, by the names the main window gives them.
enum class PictureGroup { Background, Line, MainBtn, Act, Peq, Other };

struct PictureSlot {
    PictureGroup group;
    int index; // picMainBtn 0..7, picAct and picPeq 0..1, picOther 0..3
    friend bool operator==(const PictureSlot&, const PictureSlot&) = default;
};

enum class ThemeColour { Text, ButtonText, Status, Title, CheckBack };

struct ThemeLine {
    enum class Kind { Picture, Colour } kind;
    PictureSlot picture; // for Kind::Picture
    ThemeColour colour;  // for Kind::Colour
};

inline constexpr int kThemeLineCount = 23;
inline constexpr int kThemePictureCount = 18;
inline constexpr int kThemeColourCount = 5;

// What line n + 1 of a theme file holds. A page button's hover picture is its
// slot + 4; the tray and help pictures' hover pictures are their slot + 2.
extern const std::array<ThemeLine, kThemeLineCount> kThemeLines;

inline constexpr std::string_view kDefaultThemeName = "Default";

// Where a theme's file is: the theme folder, "/", the name and ".txt". The
// parts are joined as text, so that a name beginning with "/" stays inside
// the folder instead of replacing it.
std::filesystem::path ThemeFilePath(const std::filesystem::path& themeFolder,
                                    std::string_view name);

// Where a picture line's file is: the theme folder, "/", the trimmed line.
// A "\" in the line, as theme files made on Windows separate folders, is "/".
std::filesystem::path ThemePicturePath(const std::filesystem::path& themeFolder,
                                       std::string_view line);

// A colour line's value: "&H00" followed by the trimmed line, read as
// hexadecimal into a 32-bit signed integer. An empty line is 0 (black).
// None when the line holds anything but hexadecimal digits, or more than
// eight significant ones (a value that does not fit).
std::optional<std::int32_t> ParseThemeColour(std::string_view line);

// The theme names the list offers besides "Default": the ".txt" files of the
// theme folder, in the order the folder hands them out, each without its last
// four characters; a file named exactly "Default.txt" is left out, one whose
// name differs only in letter case is not. None when the folder is missing.
std::vector<std::string> ListThemeNames(const std::filesystem::path& themeFolder);

// Receives a theme while it is read, one line at a time, in line order.
class ThemeReceiver {
  public:
    virtual ~ThemeReceiver() = default;
    // Loads the picture file into the slot; false when it cannot be loaded.
    virtual bool loadPicture(PictureSlot slot, const std::filesystem::path& file) = 0;
    virtual void setColour(ThemeColour colour, std::int32_t value) = 0;
};

// Reads the 23 lines into the receiver. True when all were used; on the first
// failure (a missing line, a picture that cannot be loaded, a colour that is
// not hexadecimal) it stops, and what the receiver got so far stays there.
bool ReadThemeLines(ui::AnsiLineReader& lines, const std::filesystem::path& themeFolder,
                    ThemeReceiver& receiver);

// Opens the named theme's file in the theme folder and reads it; false when
// the file cannot be read or ReadThemeLines fails. The file is the one the
// theme list offers under that name (ui::ListedFile), "Dark.TXT" for "Dark"
// where there is no "Dark.txt".
bool LoadThemeFile(const std::filesystem::path& themeFolder, std::string_view name,
                   ThemeReceiver& receiver);

} // namespace tavrel::persist
