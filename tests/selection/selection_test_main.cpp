// Runs the region and item capture tests inside the test process, on a
// private X server with a window manager (frames and stacking as a user has
// them) that the test's own main starts.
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
    // Odd sizes: a scaled interface cannot cover them with whole units.
    auto display =
        tavrel::test::TestDisplay::Start({.width = 1023, .height = 767, .windowManager = true});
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
