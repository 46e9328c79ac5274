#include "app/frm_main.h"

#include "ui/twips.h"

namespace tavrel::app {

namespace {
// The window's design size in twips.
constexpr int kDesignWidthTwips = 8250;
constexpr int kDesignHeightTwips = 6000;
} // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setWindowTitle(statusPrefix());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(ui::TwipsToPixels(kDesignWidthTwips), ui::TwipsToPixels(kDesignHeightTwips));
}

frmMain::~frmMain() = default;

QString frmMain::statusPrefix() {
    return QStringLiteral("Tavrel Screenshot - ");
}

} // namespace tavrel::app
