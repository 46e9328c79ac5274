#pragma once

#include "persist/theme_file.h"

#include <QPixmap>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

class QLabel;
class QWidget;

namespace tavrel::app {

class frmMain;

// The pictures a theme gives the main window, held for the whole run. The
// hover picture of page button i is picMainBtn(i + 4), that of imgOther(i)
// is picOther(i + 2); picAct and picPeq hold normal (0) and hover (1).
struct ThemePictures {
    QPixmap picBackground;
    QPixmap picLine;
    std::array<QPixmap, 8> picMainBtn;
    std::array<QPixmap, 2> picAct;
    std::array<QPixmap, 2> picPeq;
    std::array<QPixmap, 4> picOther;

    QPixmap& operator[](persist::PictureSlot slot);
};

// A theme's colours as the theme file gives them (0x00BBGGRR).
struct ThemeColours {
    std::int32_t colorText = 0;
    std::int32_t colorButtonText = 0;
    std::int32_t colorStatus = 0;
    std::int32_t colorTitle = 0;
    std::int32_t colorCheckBack = 0;

    std::int32_t& operator[](persist::ThemeColour colour);
};

// The controls of the main window that show a theme. Null entries are left
// alone.
struct ThemeTargets {
    QWidget* window = nullptr; // its background
    std::array<QLabel*, 4> imgLine{};
    std::array<QLabel*, 4> imgMainBtn{};
    std::array<QLabel*, 4> lblMain{};
    std::array<QLabel*, 3> imgAct{};
    std::array<QLabel*, 3> lblBtn{};
    std::array<QLabel*, 3> imgPeq{};
    std::array<QLabel*, 3> lblPeq{};
    std::array<QLabel*, 2> imgOther{};
    QLabel* lblStats = nullptr;
    std::array<QLabel*, 4> titles{}; // lblGeral, lblCaptura, lblRedim, lblOpcoes
    // The option captions, which take the text colour.
    std::vector<QLabel*> optionLabels;
    std::vector<QWidget*> checkBoxes; // check boxes and option buttons
};

// The "theme" folder beside the program.
std::filesystem::path ProgramThemeFolder();

// The controls of this main window.
ThemeTargets ThemeTargetsOf(frmMain& window);

// Shows a picture in an image control, without the outline the control has
// until it gets one.
void ShowPicture(QLabel* image, const QPixmap& picture);

// The colours the window carries in its design, shown while no theme has been
// applied.
void ApplyDesignColours(const ThemeTargets& targets);

// The theme of the main window: loads a theme file from the theme folder into
// the picture slots and colours, and applies it once at startup.
class WindowTheme {
  public:
    explicit WindowTheme(std::filesystem::path themeFolder);

    const std::filesystem::path& folder() const { return folder_; }

    // Loads the named theme into the slots and colours; true when all 23
    // lines were used. A failure keeps what was stored before it.
    bool CarregarTema(const QString& name);
    // Startup: loads the selected theme and applies it to the window; when it
    // fails, loads "Default" into the slots only, for the hover pictures.
    void VerificarTema(const QString& selected, const ThemeTargets& targets);
    // Puts the slots and colours on the window.
    void Apply(const ThemeTargets& targets) const;

    // Set once a theme has been loaded completely; never cleared.
    bool themeLoaded() const { return themeLoaded_; }
    const ThemePictures& pictures() const { return pictures_; }
    const ThemeColours& colours() const { return colours_; }

  private:
    std::filesystem::path folder_;
    ThemePictures pictures_;
    ThemeColours colours_;
    bool themeLoaded_ = false;
};

} // namespace tavrel::app
