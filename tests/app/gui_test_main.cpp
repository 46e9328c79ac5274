// Runs widget tests of the real main window inside the test process, on a
// private X server with a window manager that the test starts itself.
#include "tests/app/gui_test_support.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tavrel::test {

TestDisplay* gDisplay = nullptr;

} // namespace tavrel::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // Odd sizes, so that relative resizing shows its rounding. No window
    // manager: focus then follows the program's own requests at once, and no
    // frame redraws behind the test's back.
    auto display = tavrel::test::TestDisplay::Start({.width = 1023, .height = 767});
    if (!display) {
        return 1;
    }
    tavrel::test::gDisplay = display.get();
    ::setenv("DISPLAY", display->name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
