// Which desktop the program talks to, from its environment.
#include "platform/loader.h"

#include <gtest/gtest.h>

namespace tavrel::platform {
namespace {

struct Case {
    const char* name;
    Environment environment;
    DesktopKind expected;
};

class DesktopChoice : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopChoice, FollowsTheToolkitsPlatformUnlessOneIsNamed) {
    EXPECT_EQ(ChooseDesktop(GetParam().environment), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DesktopChoice,
    ::testing::Values(
        Case{"X11Session", {"xcb", "", "", ":0", ""}, DesktopKind::X11},
        // Under Xwayland the program's windows are X windows: it must read the
        // X server it shows them on, even in a sway session.
        Case{"XwaylandUnderSway",
             {"xcb", "/run/user/1000/sway-ipc.sock", "wayland-1", ":0", ""},
             DesktopKind::X11},
        Case{"Sway",
             {"wayland", "/run/user/1000/sway-ipc.sock", "wayland-1", "", ""},
             DesktopKind::Sway},
        Case{"SwayThroughTheEglPlugin",
             {"wayland-egl", "/tmp/sway.sock", "wayland-1", ":1", ""},
             DesktopKind::Sway},
        Case{"GnomeOrKde", {"wayland", "", "wayland-0", ":0", ""}, DesktopKind::Wayland},
        // Tests and remote sessions: no desktop of the toolkit's to follow.
        Case{"Offscreen", {"offscreen", "/tmp/sway.sock", "wayland-1", "", ""}, DesktopKind::X11},
        // TAVREL_DESKTOP names the desktop whatever the toolkit runs on.
        Case{"NamedX11UnderSway",
             {"wayland", "/tmp/sway.sock", "wayland-1", ":0", "x11"},
             DesktopKind::X11},
        Case{"NamedSwayUnderX11",
             {"xcb", "/tmp/sway.sock", "wayland-1", ":0", "sway"},
             DesktopKind::Sway},
        Case{"NamedPortalUnderSway",
             {"wayland", "/tmp/sway.sock", "wayland-1", "", "portal"},
             DesktopKind::Wayland},
        Case{"NamedNoneUnderX11", {"xcb", "", "", ":0", "none"}, DesktopKind::None},
        Case{"NamedNoneUnderWayland", {"wayland", "", "wayland-0", "", "none"}, DesktopKind::None},
        // A name it does not know (spelt otherwise, say) leaves the choice to
        // the toolkit's platform.
        Case{"UnknownNameUnderX11", {"xcb", "", "", ":0", "X11"}, DesktopKind::X11},
        Case{"UnknownNameUnderSway",
             {"wayland", "/tmp/sway.sock", "wayland-1", "", "wayland"},
             DesktopKind::Sway},
        Case{"UnknownNameUnderGnome",
             {"wayland", "", "wayland-0", "", "nul"},
             DesktopKind::Wayland}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

} // namespace
} // namespace tavrel::platform
