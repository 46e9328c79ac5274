#pragma once

#include "persist/language_file.h"
#include "persist/language_strings.h"

#include <QObject>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QWidget;

namespace tavrel::app {

class frmMain;

// Puts texts of the loaded language on a part of the program that the main
// window does not hold itself: the menus (85 to 88), the tray icon's tip,
// windows of their own.
using TextSetter = std::function<void(const persist::LanguageStrings&)>;

// Puts texts 1 to 29 and 33 to 38 on the main window's captions, sets the
// title to the fixed prefix and the idle status (78), then runs the extra
// setters in order.
void ApplyLanguage(frmMain& window, const std::vector<TextSetter>& extras);

// The labels of the about window that take language texts 71 to 76; the
// about window's load handler passes them to ApplyAboutLanguage.
struct AboutLabels {
    QWidget* window = nullptr; // its caption: 71
    QLabel* lblVersao = nullptr;
    QLabel* lblCriado = nullptr;
    QLabel* lblSite = nullptr;
    QLabel* lblAboutDesc = nullptr;
    QLabel* lblDesc = nullptr;
};
void ApplyAboutLanguage(const AboutLabels& labels, const persist::LanguageStrings& texts);

// The language list of the options page and the chosen language: the list's
// selection loads that language's file and puts its texts on the window at
// once.
class LanguageSelector : public QObject {
    Q_OBJECT
  public:
    // programFolder: where the "language" folder lies; by default the
    // folder of the executable.
    explicit LanguageSelector(frmMain& window, std::string programFolder = DefaultFolder());

    // The chosen language's name, as the configuration file holds it.
    std::string& language() { return language_; }
    const std::string& programFolder() const { return programFolder_; }
    void setProgramFolder(std::string folder) { programFolder_ = std::move(folder); }

    // Registers a setter that ApplyLanguage runs after the window's own texts.
    void addTextSetter(TextSetter setter) { extras_.push_back(std::move(setter)); }

    // Fills the list with the languages found, in the folder's order, and
    // selects none.
    void ListLanguages();
    // Startup's choice after the configuration was read: selects the
    // configured language, or the fallback, in the list (which loads and
    // applies it). NotFound leaves the list as it was; the caller ends the
    // program.
    persist::LanguageChoice ChooseLanguage();
    // Loads the file of language() into the texts and applies them; a missing
    // or short file applies the texts that are there.
    void LoadChosenLanguage();
    void ApplyLanguage();

  private:
    static std::string DefaultFolder();
    void selectionChanged(int index);

    frmMain& window_;
    std::string programFolder_;
    std::string language_;
    std::vector<TextSetter> extras_;
};

} // namespace tavrel::app
