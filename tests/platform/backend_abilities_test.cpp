// What each backend states it can do holds for the display and the keys it
// hands out, also where its desktop cannot be reached and the null display
// stands in for it.
#include "platform/null/null_backend.h"
#include "platform/wayland/sway_backend.h"
#include "platform/x11/x11_backend.h"
#include "tests/support/test_display.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace tavrel::platform {
namespace {

struct Case {
    const char* name;
    // Made on a private X server named by the argument.
    std::function<Backend(const std::string&)> make;
    // The keys of the desktop, whether or not its screen can be read.
    KeyAccess keys;
};

class BackendAbilities : public ::testing::TestWithParam<Case> {};

TEST_P(BackendAbilities, StateWhatTheirDisplayAndKeysDo) {
    auto server = test::TestDisplay::Start({.width = 64, .height = 48});
    ASSERT_TRUE(server);
    const Backend backend = GetParam().make(server->name());
    ASSERT_TRUE(backend.display);
    const Abilities abilities = backend.display->abilities();
    EXPECT_EQ(abilities.keys, GetParam().keys);
    EXPECT_EQ(backend.openKeys != nullptr, abilities.keys != KeyAccess::None);
    // Where the keys are heard apart they can only be watched keys.
    EXPECT_FALSE(abilities.pressAndReleaseApart && abilities.keys != KeyAccess::Watched);
    const Rect primary = backend.display->primaryMonitor();
    // These displays answer at once.
    std::optional<bool> read;
    backend.display->readScreenThen(
        primary, [&read](std::optional<GrabbedPixels> pixels) { read = pixels.has_value(); });
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, abilities.readsScreen);
    EXPECT_EQ(backend.display->pointerPosition().has_value(), abilities.tracksPointer);
    // The live outline goes with following the pointer.
    EXPECT_TRUE(!abilities.tracksPointer || backend.connectOutline != nullptr);
    if (!abilities.readsScreen) {
        // A desktop that cannot be read claims nothing of its screen.
        EXPECT_FALSE(abilities.knowsActiveWindow || abilities.listsWindows ||
                     abilities.copiesPointer);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, BackendAbilities,
    ::testing::Values(
        Case{"X11", [](const std::string& name) { return MakeX11Backend(name); },
             KeyAccess::Watched},
        // Display numbers this high are never in use; Xvfb picks low ones.
        Case{"UnreachableX11", [](const std::string&) { return MakeX11Backend(":65000"); },
             KeyAccess::Watched},
        Case{"UnreachableSway",
             [](const std::string&) {
                 return MakeSwayBackend("/nonexistent/sway-ipc.sock", "wayland-65000");
             },
             KeyAccess::BoundByDesktop},
        Case{"None", [](const std::string&) { return MakeNullBackend(); }, KeyAccess::None}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

} // namespace
} // namespace tavrel::platform
