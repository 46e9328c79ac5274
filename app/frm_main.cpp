/*
 * Builds the program's main window out of its pieces and routes work among them. The constructor
 * wires the option pages, the save context, the capture commands and the key hook, sets every
 * control to its default and shows the first page. Load then reads the configuration, chooses the
 * language, installs the key hook and either shows the window or hides it to the tray. Capture
 * buttons, keys and remote commands all end in the same capture objects, and remote callers of a
 * region or item capture wait in a list that the next capture's end empties. Closing the window
 * removes the hook, writes the configuration and quits the program.
 */
#include "app/frm_main.h"

#include "app/about_window.h"
#include "app/capture_clipboard.h"
#include "app/hint_table.h"
#include "app/hover_pictures.h"
#include "app/page_buttons.h"
#include "app/program_icon.h"
#include "capture/grab.h"
#include "capture/option_rules.h"
#include "persist/program_placement.h"
#include "ui/program_info.h"
#include "ui/twips.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/message_box.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace tavrel::app {

namespace {
// The window's design size in twips; the bottom row of the design reaches
// 6075 twips, so the client area is made tall enough to hold it.
constexpr int kDesignWidthTwips = 8250;
constexpr int kDesignHeightTwips = 6075;
// Where the option pages are shown, in twips.
constexpr int kPageLeft = 2040;
constexpr int kPageTop = 300;

// Chooses the default capture folder from the user's Pictures location, the home folder and
// whether the program folder is an installed copy, using the current directory when the program
// folder is unknown. Paths go through the file-name encoding both ways, so non-ASCII folder names
// survive the std::string round trip.
QString DefaultDestination() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const std::filesystem::path folder = persist::DefaultCaptureFolder(
        QFile::encodeName(pictures).toStdString(), QFile::encodeName(HomeFolder()).toStdString(),
        persist::IsInstalledCopy(ui::ProgramFolder().value_or(".")));
    return QFile::decodeName(QByteArray::fromStdString(folder.string()));
}

std::string SoundFile() {
    // The sound file lies beside the program, or in the current directory when the program folder
    // is unknown.
    return ui::ProgramFolder().value_or(".") + "/beep.wav";
}

} // namespace

// Members are built in their header order, not in this list's order, so each one given here takes
// only members declared above it: the pages take texts_ and the counter, and the key hook takes
// the backend moved in first.
frmMain::frmMain(platform::Backend backend, std::unique_ptr<platform::WindowSystem> windowSystem,
                 QWidget* parent)
    : QWidget(parent), backend_(std::move(backend)), windowSystem_(std::move(windowSystem)),
      pages_(texts_, captureCounter_, this), pageButtons_(new PageButtons(this)),
      actionButtons_(new ActionButtons(this)), status_(*this, texts_),
      saveContext_(pages_, status_, captureCounter_), saver_(saveContext_, SoundFile()),
      commands_(
          {pages_.capture->autoCapture.box, pages_.capture->txtSeg, this}, saveContext_, texts_,
          [this](const capture::StandardChoice& choice, capture::PictureDone done) {
              grabStandard(choice, std::move(done));
          },
          [this](capture::CapturedPicturePtr picture, bool resize) {
              return save(std::move(picture), resize);
          }),
      hook_([this](platform::Command command) { RunKeyCommand(command); }, backend_.openKeys),
      hotkeyLists_(*pages_.general, hook_.keyCodes(), [this] { hook_.KeysChanged(); }) {
    setWindowTitle(StatusLine::prefix());
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The window cannot be resized, as every page and button sits at a fixed twip position.
    setFixedSize(ui::TwipsToPixels(kDesignWidthTwips), ui::TwipsToPixels(kDesignHeightTwips));
    setFont(ui::DesignFont(9));

    connect(pageButtons_, &PageButtons::pageChosen, this, &frmMain::choosePage);
    connect(actionButtons_, &ActionButtons::clicked, this, &frmMain::VerificarClick);
    setWindowIcon(ProgramIcon());
    connect(helpMenu_, &HelpMenu::hideRequested, tray_, &TrayIcon::HideToTray);
    connect(tray_, &TrayIcon::quitRequested, this, &QWidget::close);
    connect(&autosave_, &OptionAutosave::writeFailed, this,
            [this](const QString& error) { status_.showText(error); });
    // Both callbacks read commands_ and tray_ only when a failure or a save happens, by which time
    // every member exists.
    saveContext_.tellFailuresWith([this] { return commands_.running(); },
                                  [this](const QString& text) { return tray_->TellFailure(text); });
    saveContext_.followSavesWith([this](const QString& path) { followSave(path); });
    connect(helpMenu_, &HelpMenu::aboutRequested, this, [this] { ShowAbout(this, texts_); });
    // Each setter runs when a language is applied; the last one picks the keys note from how the
    // display reaches the keys: no note when keys are watched, and one text each for keys bound by
    // the desktop and for no key access.
    languages_->addTextSetter([this](const persist::LanguageStrings&) {
        helpMenu_->ApplyLanguage(languages_->language());
    });
    languages_->addTextSetter([this](const persist::LanguageStrings&) { tray_->ApplyLanguage(); });
    languages_->addTextSetter([this](const persist::LanguageStrings&) { autosave_.changed(); });
    languages_->addTextSetter([this](const persist::LanguageStrings& texts) {
        const auto note = [&texts](int line) { return QString::fromStdString(texts.line(line)); };
        switch (backend_.display->abilities().keys) {
        case platform::KeyAccess::Watched:
            pages_.general->setKeysNote({});
            break;
        case platform::KeyAccess::BoundByDesktop:
            pages_.general->setKeysNote(note(persist::line::kKeysBoundByDesktop));
            break;
        case platform::KeyAccess::None:
            pages_.general->setKeysNote(note(persist::line::kKeysNotWatched));
            break;
        }
    });
    const platform::Abilities abilities = backend_.display->abilities();
    InstallHints(*hover_, *this, pages_, *actionButtons_, *helpMenu_,
                 abilities.clipboardWhileHidden);
    // Without a desktop nothing is captured, the active window no more than
    // the screen.
    if (abilities.readsScreen && !abilities.knowsActiveWindow) {
        hover_->addHint(pages_.capture->activeWindow.caption, persist::line::kWholeScreenOnly);
    }
    ApplyDesignColours(ThemeTargetsOf(*this));
    pages_.program->watchStartup(startupDone_);
    pages_.program->ListThemes(theme_.folder());

    // These are the defaults and the states that follow from them; Load later sets the file's
    // values through the same controls and runs VerificarOptions and VerificarAuto again.
    pages_.general->txtPath->setText(DefaultDestination());
    pages_.capture->VerificarQuali();
    pages_.resize->VerificarFilter();
    pages_.resize->VerificarOptions();
    commands_.VerificarAuto();
    // Page 0 is shown first, matching the starting value of currentPage_.
    Mostrar(true, 0);
    InstallHoverPictures(*hover_, theme_, ThemeTargetsOf(*this));
}

frmMain::~frmMain() {
    hook_.RemoveHook();
}

void frmMain::RunKeyCommand(platform::Command command) {
    switch (command) {
    case platform::Command::StandardCapture:
        commands_.StandardCapture();
        break;
    case platform::Command::ToggleAuto:
        commands_.ToggleAutoCapture();
        break;
    case platform::Command::RegionCapture:
        StartRegionCapture();
        break;
    case platform::Command::ItemCapture:
        StartItemCapture();
        break;
    }
}

void frmMain::Mostrar(bool show, int page) {
    // Only the four pages 0 to 3 exist; any other index is ignored.
    if (page < 0 || page >= 4) {
        return;
    }
    OptionPage* panel = pages_.pages()[static_cast<std::size_t>(page)];
    panel->move(ui::TwipsToPixels(kPageLeft), ui::TwipsToPixels(kPageTop));
    if (show) {
        // The first Refresh only starts watching the page; its repaint
        // composes it, with no border and no caption.
        panel->setVisible(true);
        framePainter_.Attach(panel);
        framePainter_.Refresh();
        framePainter_.Caption(QString());
        framePainter_.BorderStyle(0);
    } else {
        // Hiding reverses the order used for showing: the painter lets go of the page before the
        // page is hidden.
        framePainter_.Detach();
        framePainter_.Refresh();
        panel->setVisible(false);
    }
}

void frmMain::choosePage(int index) {
    Mostrar(false, currentPage_);
    Mostrar(true, index);
    currentPage_ = index;
}

// Any index other than 0, 1 or 2 does nothing.
void frmMain::VerificarClick(int index) {
    switch (index) {
    case 0:
        StartItemCapture();
        break;
    case 1:
        StartRegionCapture();
        break;
    case 2:
        commands_.StandardCapture();
        break;
    default:
        break;
    }
}

void frmMain::RunCommand(triggers::RemoteCommand command, CommandDone done, bool waitForEnd) {
    using triggers::RemoteCommand;
    // An empty callback becomes one that does nothing, so every branch below may call done
    // unconditionally.
    if (!done) {
        done = [](const triggers::CommandOutcome&) {};
    }
    switch (command) {
    case RemoteCommand::CaptureItem:
        if (!waitForEnd) {
            VerificarClick(0);
            done({});
            break;
        }
        // The waiter is queued before the capture starts, so an item capture that ends at once
        // still finds it.
        awaitInteractiveCapture(std::move(done));
        VerificarClick(0);
        // Closing the picker without a capture cancels it.
        if (item_.picker() != nullptr && !pickerWatch_) {
            pickerWatch_ = connect(item_.picker(), &QObject::destroyed, this, [this] {
                disconnect(pickerWatch_);
                pickerWatch_ = {};
                interactiveCaptureEnded({false, "the item capture was cancelled"});
            });
        }
        break;
    case RemoteCommand::CaptureRegion:
        if (!waitForEnd) {
            VerificarClick(1);
            done({});
            break;
        }
        // A cancelled region capture reaches its waiter through showAfterCancel.
        awaitInteractiveCapture(std::move(done));
        VerificarClick(1);
        break;
    case RemoteCommand::CaptureStandard:
        commands_.StandardCapture(std::move(done));
        break;
    case RemoteCommand::ToggleAuto:
        commands_.ToggleAutoCapture();
        done({});
        break;
    case RemoteCommand::Show:
        // Also out of the notification area, or back from minimised.
        tray_->RestoreFromTray();
        done({});
        break;
    case RemoteCommand::Quit:
        // The command is answered before the close, which quits the program.
        done({});
        close();
        break;
    }
}

triggers::CommandOutcome frmMain::save(capture::CapturedPicturePtr picture, bool resize) {
    // The last capture is forgotten first, so lastSaved and lastFailure describe this save only.
    saveContext_.forgetLastCapture();
    if (saver_.SaveCapture(std::move(picture), resize, pages_.resize->interpolationMode())) {
        return {true, saveContext_.lastSaved()};
    }
    return {false, saveContext_.lastFailure()};
}

void frmMain::saveCapture(capture::CapturedPicturePtr picture, bool resize) {
    interactiveCaptureEnded(save(std::move(picture), resize));
}

void frmMain::showAfterCancel() {
    interactiveCaptureEnded({false, "the region capture was cancelled"});
    // Also from the notification area, where the icon stays.
    tray_->ShowWindow();
}

void frmMain::awaitInteractiveCapture(CommandDone done) {
    awaitingCapture_.push_back(std::move(done));
}

void frmMain::interactiveCaptureEnded(const triggers::CommandOutcome& outcome) {
    // The list is taken out before any callback runs, so a callback that queues a new waiter keeps
    // it for the next capture's end instead of handing it this outcome.
    const std::vector<CommandDone> waiting = std::move(awaitingCapture_);
    awaitingCapture_.clear();
    for (const CommandDone& done : waiting) {
        done(outcome);
    }
}

bool frmMain::Load(bool inTray) {
    const persist::ConfigLoadResult config = config_.LoadConfig();
    if (!config.ok()) {
        // The box has no parent because the window is not shown yet; values read before the
        // failing line stay applied, but the program ends.
        ShowConfigFailure(nullptr, texts_, config_.places().configFile, config);
        return false;
    }
    // No file means a first start, whose resize size takes the monitor's shape.
    if (config.outcome == persist::ConfigLoadResult::Outcome::NoFile) {
        takeMonitorShape();
    }
    pages_.resize->VerificarOptions();
    commands_.VerificarAuto();
    VerificarTema();
    hotkeyLists_.SelectHotkeys();

    languages_->ListLanguages();
    // The message is in two languages, as no language file has been read.
    if (languages_->ChooseLanguage().outcome == persist::LanguageChoice::Outcome::NotFound) {
        ui::ShowMessage(nullptr,
                        QStringLiteral("Idioma n\u00e3o encontrado.\r\nLanguage file not found."),
                        QStringLiteral("Error"), ui::MessageIcon::Error);
        return false;
    }
    languages_->LoadChosenLanguage();
    tray_->trayIconData.tip = windowTitle();
    startupDone_ = true;
    autosave_.Watch();
    hook_.InstallHook();
    // The tray start happens alike for the caller's request and for the saved option.
    if (inTray || pages_.program->startInTray.box->value() == capture::kSet) {
        tray_->HideToTray();
    } else {
        show();
    }
    return true;
}

void frmMain::takeMonitorShape() {
    const platform::Rect monitor = backend_.display->primaryMonitor();
    ResizePage& resize = *pages_.resize;
    // The new height comes from the width already in the box and from the monitor's width and
    // height.
    resize.txtAltura->setText(QString::fromStdString(capture::FirstStartHeight(
        resize.txtLargura->text().toInt(), monitor.width, monitor.height)));
}

void frmMain::FinishStartup() {
    VerificarTema();
    startupDone_ = true;
}

void frmMain::ResetPics() {
    app::ResetPics(theme_, ThemeTargetsOf(*this));
}

void frmMain::VerificarTema() {
    theme_.VerificarTema(pages_.program->cboTema->currentText(), ThemeTargetsOf(*this));
}

void frmMain::grabStandard(const capture::StandardChoice& choice, capture::PictureDone done) {
    // The watcher runs before the screen is read, so whatever it starts overlaps the grab.
    if (captureWatcher_) {
        captureWatcher_();
    }
    capture::GrabStandardThen(*backend_.display, choice, std::move(done));
}

void frmMain::followSave(const QString& path) {
    const capture::Settings settings = pages_.settings();
    if (settings.copyToClipboard == capture::kSet) {
        (void)CopyCaptureToClipboard(path);
    }
    // The notice is only for a window hidden in the notification area, where the status line
    // cannot be seen.
    if (settings.notifyWhenHidden == capture::kSet && tray_->trayIconShown() && !isVisible()) {
        (void)notice_->Announce(path);
    }
}

void frmMain::EndOnRequest() {
    // A request after the close would write the options once more.
    if (closed_) {
        return;
    }
    // A session end shows no message box for a failed write; the failure still goes to standard
    // error.
    endAskedBy_ = EndAskedBy::Session;
    // Also while the window is already closing and its message box waits:
    // that box has been closed, and the close goes on.
    close();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // First, so that no capture key starts anything while the program ends.
    hook_.RemoveHook();
    closed_ = true;
    // Commands still waiting for a region or item capture get a failure now, as no capture will
    // end them.
    interactiveCaptureEnded({false, "the program ended before the capture did"});
    // The autosave is finished before the final write of the configuration.
    autosave_.Finish();
    SaveConfigAtClose(this, config_, texts_, endAskedBy_);
    tray_->Remove();
    QWidget::closeEvent(event);
    // The program lives on while its window is hidden in the notification
    // area; closing the window is what ends it.
    QCoreApplication::quit();
}

} // namespace tavrel::app
