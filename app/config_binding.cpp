/*
 * Moves the options between the configuration file and the option pages' controls. LoadConfig has
 * the file reader hand each line to a ControlTarget, which routes the value by its type: a string
 * goes to a text field or a list, an int to the monitors list or a check box, and a bool to the
 * resize option buttons. Saving goes the other way: currentSettings reads the pages, FormatConfig
 * turns them into bytes, those bytes are written, and then the session autostart entry is synced.
 * LoadConfig has to come first, because it sets the loaded flag and the autostart state that
 * saving relies on.
 */
#include "app/config_binding.h"

#include "app/pages/option_pages.h"
#include "capture/option_rules.h"
#include "persist/autostart_entry.h"
#include "persist/language_strings.h"
#include "persist/startup_failure.h"
#include "ui/numbers.h"
#include "ui/program_info.h"
#include "ui/widgets/message_box.h"

#include <QComboBox>
#include <cstdio>
#include <cstdlib>

namespace tavrel::app {
namespace {

using persist::ConfigField;

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// The window's controls as a target of the configuration reader.
class ControlTarget : public persist::ConfigTarget {
  public:
    // Both references must outlive the target. LoadConfig keeps the target on the stack for the
    // length of the read.
    ControlTarget(OptionPages& pages, std::string& language) : pages_(pages), language_(language) {}

    // An empty string means the value was applied. Any other string is a short phrase describing
    // why the line was not applied.
    std::string apply(const persist::ConfigLine& line, const persist::ConfigValue& value) override {
        if (const auto* text = std::get_if<std::string>(&value)) {
            return applyText(line.field, *text);
        }
        if (const auto* state = std::get_if<int>(&value)) {
            if (line.kind == persist::ConfigKind::Monitors) {
                QComboBox* list = pages_.capture->cboMonitors;
                // The monitors entry is stored as a list index. An index outside the current
                // entries is refused, not clamped.
                if (*state < 0 || *state >= list->count()) {
                    return "is not an entry of its list";
                }
                list->setCurrentIndex(*state);
                return {};
            }
            ui::CheckBox* box = checkBox(line.field);
            if (box == nullptr) {
                return "has no check box to go to";
            }
            box->setValue(*state);
            return {};
        }
        // The only alternative left is bool. ResizeAbsolute goes to the absolute button, and any
        // other bool field goes to the relative one.
        setOption(line.field == ConfigField::ResizeAbsolute ? pages_.resize->absolute.button
                                                            : pages_.resize->relative.button,
                  std::get<bool>(value));
        return {};
    }

  private:
    std::string applyText(ConfigField field, const std::string& text) {
        switch (field) {
        case ConfigField::OutputDir:
            return setText(pages_.general->txtPath, text);
        case ConfigField::StandardHotkey:
            return select(pages_.general->cboTecla, text);
        case ConfigField::RegionHotkey:
            return select(pages_.general->cboRegiao, text);
        case ConfigField::ItemHotkey:
            return select(pages_.general->cboItens, text);
        case ConfigField::Format:
            return select(pages_.capture->cboFormato, text);
        case ConfigField::JpegQuality:
            return setText(pages_.capture->txtQualidade, text);
        case ConfigField::NameTemplate:
            return setText(pages_.capture->txtNome, text);
        case ConfigField::StartNumber:
            return setText(pages_.capture->txtInicio, text);
        case ConfigField::Width:
            return setText(pages_.resize->txtLargura, text);
        case ConfigField::Height:
            return setText(pages_.resize->txtAltura, text);
        case ConfigField::Percent:
            return setText(pages_.resize->txtPerc, text);
        case ConfigField::Filter:
            return select(pages_.resize->cboFilter, text);
        case ConfigField::Language:
            // The language has no control. It goes into the caller's string, and currentSettings
            // copies it back into the settings.
            language_ = text;
            return {};
        case ConfigField::AutoSeconds:
            return setText(pages_.capture->txtSeg, text);
        case ConfigField::Theme:
            return select(pages_.program->cboTema, text);
        // Fields with no text control, such as the check box fields, end up here.
        default:
            return "has no control to go to";
        }
    }

    ui::CheckBox* checkBox(ConfigField field) {
        switch (field) {
        case ConfigField::StampDateTime:
            return pages_.capture->data.box;
        case ConfigField::ActiveWindowOnly:
            return pages_.capture->activeWindow.box;
        case ConfigField::ResizeStandard:
            return pages_.resize->standard.box;
        case ConfigField::ResizeRegion:
            return pages_.resize->region.box;
        case ConfigField::ResizeItem:
            return pages_.resize->item.box;
        case ConfigField::Beep:
            return pages_.capture->beep.box;
        case ConfigField::AutoCapture:
            return pages_.capture->autoCapture.box;
        case ConfigField::StartWithSession:
            return pages_.program->startWithSession.box;
        case ConfigField::StartInTray:
            return pages_.program->startInTray.box;
        case ConfigField::CopyToClipboard:
            return pages_.capture->clipboard.box;
        case ConfigField::DrawPointer:
            return pages_.capture->pointer.box;
        case ConfigField::NotifyWhenHidden:
            return pages_.program->notifyHidden.box;
        default:
            return nullptr;
        }
    }

    // Text fields take any text at all; nothing is checked at this point.
    static std::string setText(QLineEdit* field, const std::string& text) {
        field->setText(ToQt(text));
        return {};
    }

    // A drop-down list takes only its own entries.
    static std::string select(QComboBox* list, const std::string& text) {
        // An entry that differs only in letter case does not match, so the list keeps its previous
        // selection.
        const int index = list->findText(ToQt(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) {
            return "is not an entry of its list";
        }
        list->setCurrentIndex(index);
        return {};
    }

    // An option button can be cleared as well as set, leaving its group with
    // no button set, as a hand-edited file may ask.
    static void setOption(QRadioButton* button, bool value) {
        // Setting a button, or clearing one that is already clear, needs nothing special.
        if (value || !button->isChecked()) {
            button->setChecked(value);
            return;
        }
        // Turning exclusivity off for a moment is needed because Qt will not uncheck an
        // auto-exclusive button that is checked. Exclusivity is restored straight afterwards.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }

    OptionPages& pages_;
    std::string& language_;
};

} // namespace

ConfigPlaces ConfigPlaces::ForThisProgram() {
    // If the program folder is unknown, the theme folder is taken relative to ".". If the
    // executable's path is unknown, it is left empty, which SaveConfig checks for.
    return {persist::ConfigFilePath(), ui::ProgramFolder().value_or(".") + "/theme",
            persist::AutostartEntryPath(), ui::ExecutablePath().value_or("")};
}

ConfigBinding::ConfigBinding(OptionPages& pages, std::string& language, ConfigPlaces places)
    : pages_(pages), language_(language), places_(std::move(places)) {}

persist::ConfigLoadResult ConfigBinding::LoadConfig() {
    // The home folder stands for the drive letter a foreign file names.
    const char* home = std::getenv("HOME");
    const persist::ConfigReadContext context{home != nullptr ? home : "", places_.themeFolder,
                                             ui::CurrentDecimalSeparator()};
    ControlTarget target(pages_, language_);
    persist::ConfigLoadResult result = persist::LoadConfigFile(places_.configFile, context, target);
    // Only a successful load allows SaveConfigAtClose to write, so a file that failed to load is
    // never overwritten.
    loaded_ = result.ok();
    // The check box's state as loaded is the starting point that SyncRunValue compares against on
    // the next save.
    entryState_ = pages_.program->startWithSession.box->value();
    return result;
}

capture::Settings ConfigBinding::currentSettings() const {
    capture::Settings settings = pages_.settings();
    settings.language = language_;
    // The preset's text is split into width and height. If it cannot be split, "1024" and "768"
    // are used as the preset.
    const auto preset = capture::SplitPreset(pages_.resize->cboTamanho->currentText().toStdString())
                            .value_or(std::pair<std::string, std::string>{"1024", "768"});
    settings.width = capture::SizeTextForFile(settings.width, preset.first);
    settings.height = capture::SizeTextForFile(settings.height, preset.second);
    return settings;
}

std::string ConfigBinding::currentFile() const {
    return persist::FormatConfig(currentSettings());
}

ConfigBinding::SaveResult ConfigBinding::SaveConfig() {
    const capture::Settings settings = currentSettings();
    SaveResult result;
    const std::string bytes = persist::FormatConfig(settings);
    result.file = persist::SaveConfigBytes(places_.configFile, bytes);
    // written_ keeps the bytes of the last successful write only.
    if (result.file.ok()) {
        written_ = bytes;
    }
    // The missing path only matters when autostart is switched on; turning it off still goes
    // through SyncRunValue.
    if (places_.executable.empty() && settings.startWithWindows == capture::kSet) {
        result.autostart.error = "The program's own path is unknown";
    } else {
        result.autostart = persist::SyncRunValue(entryState_, settings.startWithWindows,
                                                 places_.autostartEntry, places_.executable);
        if (result.autostart.ok()) {
            // The remembered state moves forward only on success, so a failed sync is tried again
            // at the next save.
            entryState_ = settings.startWithWindows;
        }
    }
    return result;
}

void ShowConfigFailure(QWidget* parent, const persist::LanguageStrings& texts,
                       const std::filesystem::path& configFile,
                       const persist::ConfigLoadResult& failure) {
    const persist::FailureMessage message =
        persist::ConfigFailureMessage(texts, configFile, failure);
    // The message's text and title come ready-made from the failure; they are shown with the error
    // icon.
    ui::ShowMessage(parent, ToQt(message.text), ToQt(message.title), ui::MessageIcon::Error);
}

void SaveConfigAtClose(QWidget* window, ConfigBinding& config,
                       const persist::LanguageStrings& texts, EndAskedBy askedBy) {
    // After a failed load the file is left as it is and nothing is reported.
    if (!config.loaded()) {
        return;
    }
    const ConfigBinding::SaveResult saved = config.SaveConfig();
    if (saved.file.ok()) {
        return;
    }
    std::fprintf(stderr, "tavrel-screenshot: the options were not saved: %s\n",
                 saved.file.error.c_str());
    // An end that the user did not ask for is reported on stderr only, with no message box.
    if (askedBy == EndAskedBy::User) {
        const std::string& title = texts.line(persist::line::kMessageTitle);
        // If the language has no title text, a fixed title is used instead.
        ui::ShowMessage(window, ToQt(saved.file.error),
                        title.empty() ? QStringLiteral("Tavrel Screenshot") : ToQt(title),
                        ui::MessageIcon::Error);
    }
}

} // namespace tavrel::app
