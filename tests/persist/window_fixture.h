#pragma once

#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"
#include "tests/app/gui_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel::test {

// The real main window on the private display, with its configuration, its
// start-with-session entry and its language folder in a folder of the test.
class ProgramWindow : public ::testing::Test {
  protected:
    void SetUp() override { OpenWindow(); }

    // A new main window over the same folder, as the program builds it at a
    // start (the former window, if any, is gone first).
    void OpenWindow() {
        window_.reset();
        window_ = std::make_unique<app::frmMain>(platform::MakeX11Backend(),
                                                 platform::MakeX11WindowSystem());
        app::ConfigPlaces& places = window_->config().places();
        places.configFile = folder_.path() / "config.ini";
        places.themeFolder = (folder_.path() / "theme").string();
        places.autostartEntry = folder_.path() / "autostart" / "tavrel-screenshot.desktop";
        places.executable = "/opt/Tavrel Screenshot/tavrel-screenshot";
        window_->languages().setProgramFolder(folder_.path().string());
        std::filesystem::create_directory(folder_.path() / "theme");
        std::filesystem::create_directory(folder_.path() / "language");
        window_->move(40, 40);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    app::OptionPages& pages() { return window_->pages(); }
    std::filesystem::path File(const std::string& name) const { return folder_.path() / name; }

    static void Put(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }
    static std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += line + end;
        }
        return bytes;
    }

    // Chooses a page with its page button, as a user does.
    void ShowPage(int index) {
        QTest::mouseClick(window_->pageButtons().lblMain[static_cast<std::size_t>(index)],
                          Qt::LeftButton);
        ASSERT_TRUE(window_->pages().pages()[static_cast<std::size_t>(index)]->isVisible());
    }

    // Opens a drop-down list with the mouse and clicks one of its entries.
    static void Choose(QComboBox* list, const QString& entry) {
        const int row = list->findText(entry);
        ASSERT_GE(row, 0) << entry.toStdString();
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
        // A release that follows the opening too closely is taken as the end
        // of the click that opened the list, as for a user.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QModelIndex index = list->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        ASSERT_TRUE(WaitFor([view] { return !view->isVisible(); }));
    }

    TempFolder folder_;
    std::unique_ptr<app::frmMain> window_;
};

} // namespace tavrel::test
