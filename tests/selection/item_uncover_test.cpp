// Waiting, before an item capture's grab, until the screen no longer shows
// the outline or the picker that covered part of the window.
#include "platform/fake_display.h"
#include "triggers/item_capture_uncover.h"

#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

using platform::FakeDisplay;
using platform::Rect;

constexpr std::uint32_t kOutline = 0x00FF00;
constexpr std::uint32_t kWindow = 0x3050C0;
constexpr Rect kBand{0, 0, 5, 768}; // the outline inside a window at the screen's edge

TEST(CoveredParts, WaitUntilTheScreenNoLongerShowsWhatCoveredIt) {
    struct Case {
        const char* name;
        Rect captured;
        int staleReads; // reads after the outline went that still show it
        std::size_t expectedReads;
    };
    const Case cases[] = {
        {"repainted at once", {0, 0, 1024, 768}, 0, 2},
        {"repainted late", {0, 0, 1024, 768}, 3, 5},
        {"partly in the capture", {0, 100, 1024, 50}, 1, 3},
        {"outside the capture", {200, 100, 300, 50}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDisplay display;
        std::size_t goneAfter = 1000; // reads before the outline went
        display.SetContent([&](int x, int y) {
            const bool inBand = x >= kBand.x && x < kBand.x + kBand.width && y >= kBand.y &&
                                y < kBand.y + kBand.height;
            const bool shown =
                display.readRequests().size() <= goneAfter + static_cast<std::size_t>(c.staleReads);
            return inBand && shown ? kOutline : kWindow;
        });
        triggers::CoveredParts covered(display);
        covered.Remember(kBand, c.captured);
        goneAfter = display.readRequests().size();
        covered.WaitUntilRepainted(std::chrono::seconds(10));
        EXPECT_EQ(display.readRequests().size(), c.expectedReads);
        for (const Rect& read : display.readRequests()) {
            EXPECT_EQ(read, platform::Intersect(kBand, c.captured));
        }
    }
}

TEST(CoveredParts, GiveUpOnAWindowThatShowsJustWhatCoveredIt) {
    FakeDisplay display;
    display.SetContent([](int, int) { return kOutline; });
    triggers::CoveredParts covered(display);
    covered.Remember(kBand, {0, 0, 1024, 768});
    covered.WaitUntilRepainted(std::chrono::milliseconds(20));
    EXPECT_GE(display.readRequests().size(), 2u);
}

} // namespace
} // namespace tavrel::test
