// The test desktop in memory: the fake display the tests above the platform
// use, held to the same contract as the real ones. Its screen is a pattern
// that tells every point apart, under windows of one colour.
#include "platform/fake_display.h"
#include "tests/support/test_desktop.h"

#include <algorithm>
#include <map>
#include <memory>

namespace tavrel::test {
namespace {

using platform::FakeDisplay;
using platform::Rect;

// Half-open: {0, 0, 10, 10} holds x and y from 0 to 9.
bool Contains(const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Hands the program a display the desktop keeps changing.
class SharedDisplay final : public platform::Display {
  public:
    // Each call goes to the shared fake, so windows the desktop adds after MakeBackend still reach
    // the backend.
    explicit SharedDisplay(std::shared_ptr<FakeDisplay> fake) : fake_(std::move(fake)) {}
    platform::Abilities abilities() const override { return fake_->abilities(); }
    platform::WindowId root() const override { return fake_->root(); }
    Rect primaryMonitor() override { return fake_->primaryMonitor(); }
    std::vector<Rect> monitors() override { return fake_->monitors(); }
    platform::WindowId activeWindow() override { return fake_->activeWindow(); }
    std::optional<Rect> outerRect(platform::WindowId w) override { return fake_->outerRect(w); }
    std::optional<Rect> clientRect(platform::WindowId w) override { return fake_->clientRect(w); }
    platform::WindowId windowUnderPointer() override { return fake_->windowUnderPointer(); }
    std::optional<platform::Point> pointerPosition() override { return fake_->pointerPosition(); }
    bool isChildOrOwned(platform::WindowId w) override { return fake_->isChildOrOwned(w); }
    std::vector<platform::WindowPlace> windows() override { return fake_->windows(); }
    void readScreenThen(Rect area, PixelsRead done) override {
        fake_->readScreenThen(area, std::move(done));
    }

  private:
    std::shared_ptr<FakeDisplay> fake_;
};

// Keeps the windows in a map shared with the fake display's content callback, and mirrors each
// change into the fake display itself.
class FakeTestDesktop final : public TestDesktop {
  public:
    // Only unscaled monitors can be faked; the screen spans from 0,0 to the furthest right and
    // bottom edges, so monitors 1920x1080 at 0,0 and 1280x1024 at 1920,0 give 3200x1080. The first
    // monitor listed is the primary.
    static std::unique_ptr<TestDesktop> Start(const std::vector<Monitor>& monitors) {
        int right = 0;
        int bottom = 0;
        std::vector<Rect> rects;
        for (const Monitor& monitor : monitors) {
            if (monitor.scale != 1) {
                return nullptr;
            }
            right = std::max(right, monitor.layout.x + monitor.layout.width);
            bottom = std::max(bottom, monitor.layout.y + monitor.layout.height);
            rects.push_back(monitor.layout);
        }
        std::unique_ptr<FakeTestDesktop> desktop(new FakeTestDesktop);
        desktop->monitors_ = monitors;
        desktop->fake_ = std::make_shared<FakeDisplay>(Rect{0, 0, right, bottom});
        desktop->fake_->SetMonitors(rects);
        desktop->fake_->SetPrimaryMonitor(rects.front());
        // The backend's display may outlive the desktop: it shares the windows.
        desktop->fake_->SetContent(
            [windows = desktop->windows_](int x, int y) { return ColourAt(*windows, x, y); });
        return desktop;
    }

    bool pointerInEveryCopy() const override { return false; }

    std::optional<Shown> ShowWindow(const std::string& name, std::uint32_t colour,
                                    Rect place) override {
        // Ids count up from just past the root, so a later window has a larger id, which ColourAt
        // uses for stacking.
        const platform::WindowId id = next_++;
        (*windows_)[name] = {id, colour, place};
        // Outer and client rectangles match: these windows have no frame.
        fake_->AddWindow(id, {.outer = place, .client = place});
        return Shown{name, place};
    }

    bool CloseWindow(const std::string& name) override {
        const auto found = windows_->find(name);
        if (found == windows_->end()) {
            return false;
        }
        fake_->RemoveWindow(found->second.id);
        windows_->erase(found);
        return true;
    }

    bool Focus(const std::string& name) override {
        const auto found = windows_->find(name);
        if (found == windows_->end()) {
            return false;
        }
        fake_->SetActiveWindow(found->second.id);
        return true;
    }

    bool MovePointer(platform::Point at) override {
        // The root when no window holds the point.
        platform::WindowId under = FakeDisplay::kRoot;
        for (const auto& [name, window] : *windows_) {
            if (Contains(window.place, at.x, at.y)) {
                under = window.id;
            }
        }
        fake_->SetPointer(at, under);
        return true;
    }

    std::optional<Picture> ReadScreen(Rect area) override {
        // Row-major pixels from the same ColourAt the fake display serves, so a test can compare
        // what the backend reads with this.
        Picture picture{area.width, area.height, {}};
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                picture.pixels.push_back(ColourAt(*windows_, area.x + x, area.y + y));
            }
        }
        return picture;
    }

    platform::Backend MakeBackend() override {
        platform::Backend backend;
        backend.display = std::make_unique<SharedDisplay>(fake_);
        return backend;
    }

  private:
    struct Window {
        platform::WindowId id;
        std::uint32_t colour;
        Rect place;
    };

    FakeTestDesktop() = default;

    using Windows = std::map<std::string, Window>;

    // Windows shown later lie over those shown before.
    static std::uint32_t ColourAt(const Windows& windows, int x, int y) {
        // The desktop pattern shows wherever no window covers the point.
        std::uint32_t colour = FakeDisplay::DefaultContent(x, y);
        // Starts below every window id, so the first containing window wins and a later one only
        // with a larger id.
        platform::WindowId top = 0;
        for (const auto& [name, window] : windows) {
            if (window.id > top && Contains(window.place, x, y)) {
                top = window.id;
                colour = window.colour;
            }
        }
        return colour;
    }

    std::shared_ptr<FakeDisplay> fake_;
    std::shared_ptr<Windows> windows_ = std::make_shared<Windows>();
    // The first window gets the id just past the root.
    platform::WindowId next_ = FakeDisplay::kRoot + 1;
};

} // namespace

DesktopKind FakeDesktop() {
    return {"Fake", false, false, FakeTestDesktop::Start};
}

} // namespace tavrel::test
