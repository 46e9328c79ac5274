// Which desktop the program talks to, from its environment.
#include "platform/backend.h"

#include <gtest/gtest.h>

namespace tavrel::platform {
namespace {

struct Case {
    const char* name;
    Environment environment;
    DesktopKind expected;
};

class DesktopChoice : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopChoice, FollowsTheToolkitsPlatform) {
    EXPECT_EQ(ChooseDesktop(GetParam().environment), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DesktopChoice,
    ::testing::Values(
        Case{"X11Session", {"xcb", "", "", ":0"}, DesktopKind::X11},
        // Under Xwayland the program's windows are X windows: it must read the
        // X server it shows them on, even in a sway session.
        Case{"XwaylandUnderSway",
             {"xcb", "/run/user/1000/sway-ipc.sock", "wayland-1", ":0"},
             DesktopKind::X11},
        Case{"Sway",
             {"wayland", "/run/user/1000/sway-ipc.sock", "wayland-1", ""},
             DesktopKind::Sway},
        Case{"SwayThroughTheEglPlugin",
             {"wayland-egl", "/tmp/sway.sock", "wayland-1", ":1"},
             DesktopKind::Sway},
        Case{"GnomeOrKde", {"wayland", "", "wayland-0", ":0"}, DesktopKind::Wayland},
        // Tests and remote sessions: no desktop of the toolkit's to follow.
        Case{"Offscreen", {"offscreen", "/tmp/sway.sock", "wayland-1", ""}, DesktopKind::X11}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

} // namespace
} // namespace tavrel::platform
