// The test desktop on headless sway: floating colour windows placed over IPC,
// the pointer a virtual one, the screen read back through wlr-screencopy on a
// Wayland connection of the test's own.
#include "platform/wayland/screen_copier.h"
#include "platform/wayland/sway_backend.h"
#include "tests/support/eventually.h"
#include "tests/support/headless_sway.h"
#include "tests/support/test_desktop.h"
#include "tests/support/virtual_pointer.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sys/types.h>

namespace tavrel::test {
namespace {

using platform::Rect;

class SwayTestDesktop final : public TestDesktop {
  public:
    static std::unique_ptr<TestDesktop> Start(const std::vector<Monitor>& monitors) {
        HeadlessSway::Options options;
        options.outputs.clear();
        for (const Monitor& monitor : monitors) {
            options.outputs.push_back(
                {static_cast<int>(std::lround(monitor.layout.width * monitor.scale)),
                 static_cast<int>(std::lround(monitor.layout.height * monitor.scale)),
                 monitor.layout.x, monitor.layout.y, monitor.scale});
        }
        std::unique_ptr<SwayTestDesktop> desktop(new SwayTestDesktop);
        desktop->monitors_ = monitors;
        desktop->sway_ = HeadlessSway::Start(options);
        // The focused output is sway's primary monitor.
        if (!desktop->sway_ || !desktop->sway_->Command("focus output HEADLESS-1")) {
            return nullptr;
        }
        desktop->copier_ = platform::ScreenCopier::Connect(desktop->sway_->waylandDisplay());
        if (!desktop->copier_) {
            std::fprintf(stderr, "SwayTestDesktop: no screencopy\n");
            return nullptr;
        }
        return desktop;
    }

    bool pointerInEveryCopy() const override { return true; }

    std::optional<Shown> ShowWindow(const std::string& name, std::uint32_t colour,
                                    Rect place) override {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06x", colour & 0xffffff);
        const std::string size = std::to_string(place.width) + "x" + std::to_string(place.height);
        const pid_t pid = sway_->ShowColourWindow(name, hex, size);
        if (pid < 0) {
            return std::nullopt;
        }
        windows_[name] = pid;
        if (!sway_->Command("[app_id=\"^" + name + "$\"] floating enable, resize set " +
                            std::to_string(place.width) + " " + std::to_string(place.height) +
                            ", move absolute position " + std::to_string(place.x) + " " +
                            std::to_string(place.y)) ||
            !sway_->WaitForColourWindow(name)) {
            return std::nullopt;
        }
        const auto rect = sway_->WindowRect(name);
        if (!rect) {
            return std::nullopt;
        }
        return Shown{name, {rect->x, rect->y, rect->width, rect->height}};
    }

    bool CloseWindow(const std::string& name) override {
        const auto found = windows_.find(name);
        if (found == windows_.end()) {
            return false;
        }
        sway_->Stop(found->second);
        windows_.erase(found);
        return Eventually([&] { return !sway_->WindowRect(name); });
    }

    bool Focus(const std::string& name) override {
        return sway_->Command("[app_id=\"^" + name + "$\"] focus") &&
               Eventually([&] { return sway_->FocusedAppId() == name; });
    }

    bool MovePointer(platform::Point at) override {
        if (!pointer_) {
            pointer_ = VirtualPointer::Connect(sway_->waylandDisplay());
        }
        return pointer_ && pointer_->MoveTo(at.x, at.y);
    }

    std::optional<Picture> ReadScreen(Rect area) override {
        const auto pixels = copier_->Read(area);
        if (!pixels || pixels->format != platform::PixelFormat::Bgrx32) {
            return std::nullopt;
        }
        Picture picture{pixels->width, pixels->height, {}};
        picture.pixels.reserve(static_cast<std::size_t>(pixels->width) *
                               static_cast<std::size_t>(pixels->height));
        for (int y = 0; y < pixels->height; ++y) {
            const std::uint8_t* row =
                pixels->storage->data() + static_cast<std::size_t>(y) * pixels->stride;
            for (int x = 0; x < pixels->width; ++x) {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
                picture.pixels.push_back(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 |
                                         std::uint32_t{p[0]});
            }
        }
        return picture;
    }

    platform::Backend MakeBackend() override {
        return platform::MakeSwayBackend(sway_->swaySocket(), sway_->waylandDisplay());
    }

  private:
    SwayTestDesktop() = default;
    std::unique_ptr<HeadlessSway> sway_;
    // Declared after sway: they go before it.
    std::unique_ptr<platform::ScreenCopier> copier_;
    std::unique_ptr<VirtualPointer> pointer_;
    std::map<std::string, pid_t> windows_;
};

} // namespace

DesktopKind SwayDesktop() {
    return {"Sway", true, SwayTestDesktop::Start};
}

} // namespace tavrel::test
