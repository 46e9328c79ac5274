#pragma once

#include "app/capture_notice.h"
#include "app/config_binding.h"
#include "app/help_menu.h"
#include "app/hover_feedback.h"
#include "app/language_binding.h"
#include "app/option_autosave.h"
#include "app/pages/hotkey_lists.h"
#include "app/pages/option_pages.h"
#include "app/status_line.h"
#include "app/tray_icon.h"
#include "app/window_save_context.h"
#include "app/window_theme.h"
#include "capture/capture_saver.h"
#include "capture/grab.h"
#include "persist/language_strings.h"
#include "platform/backend.h"
#include "platform/window_system.h"
#include "triggers/capture_commands.h"
#include "triggers/command_message.h"
#include "triggers/item_capture.h"
#include "triggers/mod_hook.h"
#include "triggers/region_capture.h"
#include "ui/widgets/transparent_frame.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace tavrel::app {

class ActionButtons;
class PageButtons;

// The program's main window: option pages on the right, page buttons on the
// left, capture buttons along the bottom. It composes the pieces that do the
// work and owns what lives as long as the program.
class frmMain : public QWidget {
    Q_OBJECT
  public:
    // backend: the desktop to capture (platform/loader.h); where none could
    // be reached its null display makes the captures report failure instead
    // of writing files. windowSystem: the one the toolkit shows the
    // program's windows on (platform/loader.h); never null.
    frmMain(platform::Backend backend, std::unique_ptr<platform::WindowSystem> windowSystem,
            QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows or hides one option page in the page area.
    void Mostrar(bool show, int page);
    // Runs the command of capture button 0 (item), 1 (region) or 2 (standard).
    void VerificarClick(int index);
    // Runs the command a capture key asked for, as its button would.
    void RunKeyCommand(platform::Command command);
    // The region capture (frozen screen) and the item capture (window picker).
    void StartRegionCapture() { region_.StartRegionCapture(); }
    void StartItemCapture() { item_.StartItemCapture(); }
    // Loads a theme into the picture slots and colours (see WindowTheme).
    bool CarregarTema(const QString& name) { return theme_.CarregarTema(name); }
    // Startup: loads the theme chosen in the theme list and applies it.
    void VerificarTema();
    // The startup steps after the window is built, in their fixed order:
    // configuration, option states, theme, keys, language, tray record,
    // keyboard hook, and the start in the notification area (also when
    // inTray asks for it, whatever the option says). A failure shows its
    // message and returns false: the program then ends.
    bool Load(bool inTray = false);
    // Gets what became of a command.
    using CommandDone = std::function<void(const triggers::CommandOutcome&)>;
    // A command from another start of the program: what its button, key or
    // menu item does. done gets its outcome: for a standard capture once it
    // has ended (its file, or why it wrote none); for a region or item
    // capture once it has begun, or with waitForEnd once the user has chosen
    // (its file) or cancelled.
    void RunCommand(triggers::RemoteCommand command, CommandDone done = {},
                    bool waitForEnd = false);
    // The theme named by the list, then the end of startup (from here a
    // theme choice shows its notice).
    void FinishStartup();
    // Puts the theme's normal pictures back on every button.
    void ResetPics();
    // Ends the program for a signal or the end of the session: as closing
    // the window does, but nothing waits for the user.
    void EndOnRequest();

    OptionPages& pages() { return pages_; }
    persist::LanguageStrings& languageStrings() { return texts_; }
    ActionButtons& actionButtons() { return *actionButtons_; }
    PageButtons& pageButtons() { return *pageButtons_; }
    triggers::CaptureCommands& commands() { return commands_; }
    triggers::RegionCapture& regionCapture() { return region_; }
    triggers::ItemCapture& itemCapture() { return item_; }
    triggers::modHook& hook() { return hook_; }
    // Called as a standard capture starts, before the screen is read.
    void setCaptureWatcher(std::function<void()> watcher) { captureWatcher_ = std::move(watcher); }
    HotkeyLists& hotkeyLists() { return hotkeyLists_; }
    int currentPage() const { return currentPage_; }
    // Makes the shown option page look transparent over the window.
    ui::cTransParentFrame& framePainter() { return framePainter_; }
    LanguageSelector& languages() { return *languages_; }
    ConfigBinding& config() { return config_; }
    OptionAutosave& autosave() { return autosave_; }
    TrayIcon& tray() { return *tray_; }
    HelpMenu& helpMenu() { return *helpMenu_; }
    HoverFeedback& hover() { return *hover_; }
    WindowTheme& theme() { return theme_; }
    bool startupDone() const { return startupDone_; }

  protected:
    // Writes the configuration (when startup read it) as the window closes.
    void closeEvent(QCloseEvent* event) override;

  private:
    // A first start: the resize size, which the standard capture takes, gets
    // the shape of the primary monitor instead of the 4:3 preset's.
    void takeMonitorShape();
    void choosePage(int index);
    void grabStandard(const capture::StandardChoice& choice, capture::PictureDone done);
    // The clipboard and the notice, as the options ask, for a saved capture.
    void followSave(const QString& path);

    persist::LanguageStrings texts_;
    std::int16_t captureCounter_ = 0;
    platform::Backend backend_;
    std::unique_ptr<platform::WindowSystem> windowSystem_;
    OptionPages pages_;
    PageButtons* pageButtons_;
    ActionButtons* actionButtons_;
    StatusLine status_;
    WindowSaveContext saveContext_;
    capture::CaptureSaver saver_;
    triggers::CaptureCommands commands_;
    triggers::modHook hook_;
    HotkeyLists hotkeyLists_;
    int currentPage_ = 0;
    ui::cTransParentFrame framePainter_;
    LanguageSelector* languages_ = new LanguageSelector(*this);
    ConfigBinding config_{pages_, languages_->language(), ConfigPlaces::ForThisProgram()};
    OptionAutosave autosave_{config_, *this};
    HelpMenu* helpMenu_ = new HelpMenu(*this, texts_);
    TrayIcon* tray_ = new TrayIcon(*this, texts_, backend_.watchTrayManager);
    CaptureNotice* notice_ = new CaptureNotice(texts_, this);
    HoverFeedback* hover_ = new HoverFeedback(*helpMenu_->lblStats, texts_);
    WindowTheme theme_{ProgramThemeFolder()};
    bool startupDone_ = false;
    EndAskedBy endAskedBy_ = EndAskedBy::User;
    bool closed_ = false;

    // Saves a picture and says what became of it.
    triggers::CommandOutcome save(capture::CapturedPicturePtr picture, bool resize);
    // Saves a region or item capture; a cancelled region capture shows the
    // window again.
    void saveCapture(capture::CapturedPicturePtr picture, bool resize);
    void showAfterCancel();
    // Commands waiting for the region or item capture under way to end; the
    // next one that ends, however it was started, gives their outcome.
    void awaitInteractiveCapture(CommandDone done);
    void interactiveCaptureEnded(const triggers::CommandOutcome& outcome);
    std::vector<CommandDone> awaitingCapture_;
    QMetaObject::Connection pickerWatch_;
    std::function<void()> captureWatcher_;
    triggers::RegionCapture region_{*backend_.display, *windowSystem_, saveContext_,
                                    [this](capture::CapturedPicturePtr picture, bool resize) {
                                        saveCapture(std::move(picture), resize);
                                    },
                                    [this] { showAfterCancel(); }};
    triggers::ItemCapture item_{*backend_.display,
                                *windowSystem_,
                                backend_.connectOutline,
                                saveContext_,
                                texts_,
                                [this](capture::CapturedPicturePtr picture, bool resize) {
                                    saveCapture(std::move(picture), resize);
                                }};
};

} // namespace tavrel::app
