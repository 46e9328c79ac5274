// Runs widget tests of the real main window inside the test process, on a
// private X server that the test starts itself. A test binary may ask for a
// window manager (TAVREL_TEST_WINDOW_MANAGER: frames and stacking as a user has
// them) and a scaled interface (TAVREL_TEST_SCALE_FACTOR).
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
    // Odd sizes, so that relative resizing shows its rounding and a scaled
    // interface cannot cover the screen with whole units. Without a window
    // manager focus follows the program's own requests at once, and no frame
    // redraws behind the test's back.
#ifdef TAVREL_TEST_WINDOW_MANAGER
    constexpr bool kWindowManager = true;
#else
    constexpr bool kWindowManager = false;
#endif
    auto display = tavrel::test::TestDisplay::Start(
        {.width = 1023, .height = 767, .windowManager = kWindowManager});
    if (!display) {
        return 1;
    }
    tavrel::test::gDisplay = display.get();
    ::setenv("DISPLAY", display->name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
#ifdef TAVREL_TEST_SCALE_FACTOR
    ::setenv("QT_SCALE_FACTOR", TAVREL_TEST_SCALE_FACTOR, 1);
#endif
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
