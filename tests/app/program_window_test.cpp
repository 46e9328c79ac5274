#include "tests/app/program_under_test.h"

#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

TEST(ProgramWindow, StartsWithItsTitleAndDesignSize) {
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    ASSERT_TRUE(program.Start());

    const auto name = program.Query({"xdotool", "getwindowname", program.window()});
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "Tavrel Screenshot - \n");

    const auto geometry = program.Query({"xdotool", "getwindowgeometry", program.window()});
    ASSERT_TRUE(geometry);
    EXPECT_NE(geometry->find("Geometry: 550x405"), std::string::npos) << *geometry;

    // A fixed-size window: the size hints forbid resizing.
    const auto hints = program.Query({"xprop", "-id", program.window(), "WM_NORMAL_HINTS"});
    ASSERT_TRUE(hints);
    EXPECT_NE(hints->find("program specified minimum size: 550 by 405"), std::string::npos);
    EXPECT_NE(hints->find("program specified maximum size: 550 by 405"), std::string::npos);
}

} // namespace
} // namespace tavrel::test
