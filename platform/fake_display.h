#pragma once

#include "platform/display.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tavrel::platform {

// A desktop that lives in memory, for tests of code above the platform layer:
// a screen whose pixels follow from their position, windows with fixed
// rectangles, a pointer. Windows can vanish like real ones.
class FakeDisplay final : public Display {
  public:
    static constexpr WindowId kRoot = 1;

    struct Window {
        Rect outer;  // frame included, root coordinates
        Rect client; // root coordinates
        bool childOrOwned = false;
    };

    // What the screen shows at a point. The default tells every point of a
    // 4096 × 4096 area apart: red and the high half of green hold x, the rest
    // holds y (see PositionOf).
    using Content = std::function<std::uint32_t(int x, int y)>; // 0x00RRGGBB or an index
    static std::uint32_t DefaultContent(int x, int y);
    static Point PositionOf(std::uint32_t pixel);

    explicit FakeDisplay(Rect screen = {0, 0, 1024, 768});

    // By default those of an X11 desktop, where the tests' own windows are.
    void SetAbilities(const Abilities& abilities) { abilities_ = abilities; }
    void SetPrimaryMonitor(Rect monitor) { primary_ = monitor; }
    // The monitors, the primary one first; by default the primary monitor
    // alone.
    void SetMonitors(std::vector<Rect> monitors) { monitors_ = std::move(monitors); }
    void SetPointerImage(std::optional<PointerImage> image) { pointerImage_ = std::move(image); }
    void SetActiveWindow(WindowId window) { active_ = window; }
    void AddWindow(WindowId id, const Window& window) { windows_[id] = window; }
    void RemoveWindow(WindowId id) { windows_.erase(id); }
    void SetPointer(Point position, WindowId under) {
        pointer_ = position;
        underPointer_ = under;
    }
    void SetContent(Content content) { content_ = std::move(content); }
    // With a palette the screen is a 256-colour one: pixels are the low byte
    // of the content, read as Indexed8.
    void SetPalette(std::optional<Palette> palette) { palette_ = palette; }

    // Every rectangle a read was asked for, oldest first.
    const std::vector<Rect>& readRequests() const { return reads_; }
    // Reads answered later, as a display does that must ask another process:
    // each is held until AnswerReads (the pixels are those of that moment).
    // Reads answer at once by default.
    void AnswerLater(bool later) { answerLater_ = later; }
    // Answers the reads held so far, oldest first; returns how many.
    std::size_t AnswerReads();

    Abilities abilities() const override { return abilities_; }
    WindowId root() const override { return kRoot; }
    Rect primaryMonitor() override { return primary_.value_or(screen_); }
    std::vector<Rect> monitors() override {
        return monitors_.empty() ? std::vector<Rect>{primaryMonitor()} : monitors_;
    }
    std::optional<PointerImage> pointerImage() override { return pointerImage_; }
    WindowId activeWindow() override { return active_; }
    std::optional<Rect> outerRect(WindowId window) override;
    std::optional<Rect> clientRect(WindowId window) override;
    WindowId windowUnderPointer() override { return underPointer_; }
    std::optional<Point> pointerPosition() override { return pointer_; }
    bool isChildOrOwned(WindowId window) override;
    void readScreenThen(Rect area, PixelsRead done) override;

  private:
    std::optional<GrabbedPixels> Read(Rect area) const;

    Abilities abilities_{.readsScreen = true,
                         .tracksPointer = true,
                         .listsWindows = false,
                         .knowsActiveWindow = true,
                         .copiesPointer = false,
                         .monitorsInDevicePixels = true,
                         .clipboardWhileHidden = true,
                         .pressAndReleaseApart = true,
                         .keys = KeyAccess::Watched};
    Rect screen_;
    std::optional<Rect> primary_;
    std::vector<Rect> monitors_;
    std::optional<PointerImage> pointerImage_;
    WindowId active_ = 0;
    std::map<WindowId, Window> windows_;
    Point pointer_;
    WindowId underPointer_ = kRoot;
    Content content_ = DefaultContent;
    std::optional<Palette> palette_;
    std::vector<Rect> reads_;
    bool answerLater_ = false;
    std::vector<std::pair<Rect, PixelsRead>> held_;
};

} // namespace tavrel::platform
