#pragma once

#include <QWidget>

namespace tavrel::app {

// The program's main window. Creating it starts the program; the option pages,
// tray icon and menus are composed into it by their own classes.
class frmMain : public QWidget {
    Q_OBJECT
  public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The fixed start of the title; the rest is the status word.
    static QString statusPrefix();
};

} // namespace tavrel::app
