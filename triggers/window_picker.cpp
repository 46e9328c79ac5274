#include "triggers/window_picker.h"

#include "persist/language_strings.h"
#include "triggers/target_icon.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/placement.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>

namespace tavrel::triggers {
namespace {

// Design size in twips.
constexpr int kWidthTwips = 2655;
constexpr int kHeightTwips = 1530;
constexpr int kInstructionLine = 30;
constexpr int kCloseOnCaptureLine = 31;

// What the window manager's title bar needs to show the whole title: the
// title in the desktop's title font, and room for the bar's buttons (a menu
// and up to three more, each about twice as wide as a line of text is high)
// and its margins.
int TitleBarWidth(const QString& title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 10 * metrics.height();
}

} // namespace

frmCross::frmCross(const persist::LanguageStrings& texts, PickHandler& handler,
                   platform::WindowSystem& windowSystem)
    : QWidget(nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblAlvo(new QLabel(this)), picDrag(new QLabel(this)), chkFechar(new ui::CheckBox(this)),
      handler_(handler), windowSystem_(windowSystem) {
    setObjectName(QStringLiteral("frmCross"));
    setWindowTitle(QStringLiteral("Target"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the picker must not end a program whose main window is hidden.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Wider than designed where a title bar would cut the title short.
    const int designWidth = ui::TwipsToPixels(kWidthTwips);
    const int width = std::max(designWidth, TitleBarWidth(windowTitle()));
    designLeft_ = (width - designWidth) / 2;
    setFixedSize(width, ui::TwipsToPixels(kHeightTwips));
    setFont(ui::DesignFont(9));

    // Two whole lines of the window's font, down to the target's top.
    Place(lblAlvo, 180, 30, 2235, 510);
    lblAlvo->setAlignment(Qt::AlignCenter);
    lblAlvo->setWordWrap(true);
    lblAlvo->setText(QString::fromStdString(texts.line(kInstructionLine)));

    Place(picDrag, 1080, 540, 495, 480);
    picDrag->setAlignment(Qt::AlignCenter);
    picDrag->setPixmap(QPixmap::fromImage(TargetIcon()));
    // A window of its own, like a control: released over the picker, the
    // target picks itself rather than the whole picker.
    picDrag->setAttribute(Qt::WA_NativeWindow);
    picDrag->installEventFilter(this);

    Place(chkFechar, 120, 1200, 2475, 195);
    chkFechar->setText(QString::fromStdString(texts.line(kCloseOnCaptureLine)));
    chkFechar->setValue(1);
}

void frmCross::Place(QWidget* widget, int left, int top, int width, int height) {
    ui::PlaceTwips(widget, left, top, width, height);
    widget->move(widget->x() + designLeft_, widget->y());
}

frmCross::~frmCross() {
    if (pickDragging_) {
        handler_.EraseHighlight();
    }
}

bool frmCross::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picDrag) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Pressed(static_cast<QMouseEvent*>(event)->button());
        return true;
    case QEvent::MouseMove:
        Moved(static_cast<QMouseEvent*>(event)->buttons());
        return true;
    case QEvent::MouseButtonRelease:
        Released(static_cast<QMouseEvent*>(event)->button());
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void frmCross::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (pickDragging_) {
        pickDragging_ = false;
        RemoveOutline();
    }
    close();
}

void frmCross::Pressed(Qt::MouseButton button) {
    if (button == Qt::LeftButton) {
        if (handler_.StartFrozenPick()) {
            return;
        }
        pickDragging_ = true;
        picDrag->setCursor(QCursor(QPixmap::fromImage(TargetIcon()), 16, 16));
    } else if (button == Qt::RightButton) {
        pickDragging_ = false;
        RemoveOutline();
    }
}

void frmCross::Moved(Qt::MouseButtons buttons) {
    // Only a drag under way follows the pointer: after a cancel with the left
    // button still held, no outline may come back that no release removes.
    if (pickDragging_ && buttons == Qt::LeftButton) {
        handler_.PointerMoved();
    }
}

void frmCross::Released(Qt::MouseButton button) {
    if (button == Qt::LeftButton && pickDragging_) {
        Pick();
    } else {
        RemoveOutline();
    }
}

void frmCross::ShowCannotPick(const QString& reason) {
    picDrag->hide();
    chkFechar->hide();
    Place(lblAlvo, 120, 30, 2415, 1440);
    lblAlvo->setText(reason);
}

void frmCross::FrozenPickEnded(bool taken) {
    if (taken && chkFechar->value() == 1) {
        closing_ = true;
        hide();
        deleteLater();
        return;
    }
    show();
    raise();
    activateWindow();
}

void frmCross::RemoveOutline() {
    handler_.EraseHighlight();
    windowSystem_.ProcessPendingEvents();
    picDrag->unsetCursor();
}

void frmCross::Pick() {
    pickDragging_ = false;
    const platform::WindowId window = handler_.PickWindowUnderCursor();
    closing_ = chkFechar->value() == 1;
    // The handler takes the outline, and this window where it covers the
    // picked one, off the screen before the grab.
    handler_.CaptureWindow(window);
    QCoreApplication::processEvents();
    picDrag->unsetCursor();
    if (closing_) {
        hide();
        deleteLater();
    }
}

} // namespace tavrel::triggers
