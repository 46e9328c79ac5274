// A region capture of the real program dragged by a fast hand: the press, the
// motions and the release reach the program within the same millisecond, as
// they do from a 1000 Hz mouse or on a loaded machine. The rectangle must run
// from the press to the release all the same, to the screen pixel, also where
// the toolkit scales the interface and rounds the positions it hands on.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/platform/x11_scene.h"
#include "tests/support/eventually.h"

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xtest.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

// Tells every pixel of the screen apart; never the outline's red.
std::uint32_t Pattern(int x, int y) {
    return static_cast<std::uint32_t>((x & 0xff) << 16 | (y & 0xff) << 8 |
                                      (0x40 + ((x >> 8) << 4) + (y >> 8)));
}

struct DragCase {
    const char* name;
    std::vector<std::string> environment;
    platform::Point press;
    std::vector<platform::Point> motions; // the last one is where the release is
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class QuickRegionDrag : public ::testing::TestWithParam<DragCase> {
  protected:
    void SetUp() override {
        display_ = TestDisplay::Start({.width = kScreenWidth, .height = kScreenHeight});
        ASSERT_TRUE(display_);
        program_ = std::make_unique<ProgramUnderTest>(*display_);
        fs::create_directories(captures());
        capture::Settings settings;
        settings.outputDir = captures().string();
        settings.language = "Portugues";
        settings.format = "PNG";
        settings.resizeRegion = capture::kClear;
        ASSERT_TRUE(persist::SaveConfigFile(program_->folder() / "config.ini", settings).ok());
        ASSERT_TRUE(program_->Start(GetParam().environment));
        scene_ = X11Scene::Connect(display_->name());
        ASSERT_TRUE(scene_);
        // Over everything, the program's window included.
        cover_ = scene_->CreateWindow(
            {.rect = {0, 0, kScreenWidth, kScreenHeight}, .overrideRedirect = true});
        scene_->Paint(cover_, {0, 0, kScreenWidth, kScreenHeight}, Pattern);
    }

    // The topmost window of the screen, and whether it covers all of it.
    std::pair<xcb_window_t, bool> Top() {
        xcb_connection_t* c = scene_->connection();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, scene_->root()), nullptr);
        xcb_window_t top = XCB_NONE;
        if (tree != nullptr && xcb_query_tree_children_length(tree) > 0) {
            top = xcb_query_tree_children(tree)[xcb_query_tree_children_length(tree) - 1];
        }
        std::free(tree);
        auto* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr);
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
        const bool covers = attributes != nullptr && geometry != nullptr &&
                            attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->x == 0 &&
                            geometry->y == 0 && geometry->width >= kScreenWidth &&
                            geometry->height >= kScreenHeight;
        std::free(attributes);
        std::free(geometry);
        return {top, covers};
    }

    fs::path captures() const { return program_->home() / "captures"; }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<ProgramUnderTest> program_;
    std::unique_ptr<X11Scene> scene_;
    xcb_window_t cover_ = XCB_NONE;
};

TEST_P(QuickRegionDrag, TakesTheRectangleFromThePressToTheRelease) {
    const DragCase& c = GetParam();
    const auto asked = program_->RunAgain({"--capture", "region"});
    ASSERT_EQ(asked.status, 0) << asked.err;
    ASSERT_TRUE(Eventually([&] {
        const auto [top, covers] = Top();
        return top != cover_ && covers;
    })) << "no overlay over the screen";

    // One batch, sent without waiting: the server stamps the events with
    // the same millisecond.
    xcb_connection_t* conn = scene_->connection();
    const auto fake = [&](std::uint8_t type, std::uint8_t detail, platform::Point at) {
        xcb_test_fake_input(conn, type, detail, XCB_CURRENT_TIME, scene_->root(),
                            static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), 0);
    };
    fake(XCB_MOTION_NOTIFY, 0, c.press);
    fake(XCB_BUTTON_PRESS, 1, {});
    for (const platform::Point& motion : c.motions) {
        fake(XCB_MOTION_NOTIFY, 0, motion);
    }
    fake(XCB_BUTTON_RELEASE, 1, {});
    scene_->Sync();

    const fs::path file = captures() / "Screenshot0.png";
    ASSERT_TRUE(Eventually([&] { return fs::exists(file); })) << "no capture was written";
    // Written whole under a hidden name first, then renamed.
    const QImage image =
        QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    const platform::Point release = c.motions.back();
    ASSERT_EQ(image.width(), release.x - c.press.x);
    ASSERT_EQ(image.height(), release.y - c.press.y);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t expected = Pattern(c.press.x + x, c.press.y + y);
            const std::uint32_t pixel = image.pixel(x, y) & 0xFFFFFF;
            if (pixel != expected) {
                char text[80];
                std::snprintf(text, sizeof text, "pixel %d,%d is %06X, not %06X", x, y, pixel,
                              expected);
                FAIL() << text;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Program, QuickRegionDrag,
    ::testing::Values(DragCase{"Unscaled", {}, {40, 60}, {{120, 100}, {240, 210}}},
                      // Odd pixels: halved and rounded, they would land a
                      // pixel off.
                      DragCase{"Scaled", {"QT_SCALE_FACTOR=2"}, {41, 61}, {{121, 99}, {241, 211}}}),
    [](const ::testing::TestParamInfo<DragCase>& tested) {
        return std::string(tested.param.name);
    });

} // namespace
} // namespace tavrel::test
