#include "app/frm_main.h"

#include "app/page_buttons.h"
#include "capture/grab.h"
#include "ui/program_info.h"
#include "ui/twips.h"
#include "ui/widgets/fonts.h"

#include <QDir>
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

// The default destination: the user's pictures folder where it exists,
// otherwise the home folder.
QString DefaultDestination() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists()) {
        return pictures;
    }
    return HomeFolder();
}

std::string SoundFile() {
    return ui::ProgramFolder().value_or(".") + "/beep.wav";
}

} // namespace

frmMain::frmMain(std::unique_ptr<platform::Display> display, QWidget* parent)
    : QWidget(parent), display_(std::move(display)), pages_(texts_, captureCounter_, this),
      pageButtons_(new PageButtons(this)), actionButtons_(new ActionButtons(this)),
      status_(*this, texts_), saveContext_(pages_, status_, captureCounter_),
      saver_(saveContext_, SoundFile()),
      commands_(
          {pages_.capture->autoCapture.box, pages_.capture->txtSeg, this}, saveContext_, texts_,
          [this](bool active) { return grabStandard(active); },
          [this](capture::CapturedPicturePtr picture, bool resize) {
              saver_.SaveCapture(std::move(picture), resize, pages_.resize->interpolationMode());
          }),
      hook_({[this] { commands_.StandardCapture(); }, [this] { commands_.ToggleAutoCapture(); },
             [this] { VerificarClick(1); }, [this] { VerificarClick(0); }}),
      hotkeyLists_(*pages_.general, hook_.keyCodes()) {
    setWindowTitle(StatusLine::prefix());
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::TwipsToPixels(kDesignWidthTwips), ui::TwipsToPixels(kDesignHeightTwips));
    setFont(ui::DesignFont(9));

    connect(pageButtons_, &PageButtons::pageChosen, this, &frmMain::choosePage);
    connect(actionButtons_, &ActionButtons::clicked, this, &frmMain::VerificarClick);

    pages_.general->txtPath->setText(DefaultDestination());
    pages_.capture->VerificarQuali();
    pages_.resize->VerificarFilter();
    pages_.resize->VerificarOptions();
    commands_.VerificarAuto();
    Mostrar(true, 0);
    hook_.InstallHook();
}

frmMain::~frmMain() {
    hook_.RemoveHook();
}

void frmMain::Mostrar(bool show, int page) {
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

void frmMain::saveCapture(capture::CapturedPicturePtr picture, bool resize) {
    saver_.SaveCapture(std::move(picture), resize, pages_.resize->interpolationMode());
}

void frmMain::showAfterCancel() {
    // Also from the notification area, where the icon stays.
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

capture::CapturedPicturePtr frmMain::grabStandard(bool activeWindowOnly) {
    if (!display_) {
        return std::make_shared<const capture::CapturedPicture>();
    }
    return activeWindowOnly ? capture::GrabForegroundWindow(*display_)
                            : capture::GrabScreen(*display_);
}

void frmMain::closeEvent(QCloseEvent* event) {
    SaveConfigAtClose(this, config_, texts_);
    QWidget::closeEvent(event);
}

} // namespace tavrel::app
