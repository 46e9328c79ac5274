/*
 * Drives a headless sway as a TestDesktop. Setup gives each monitor an output of its layout size
 * times its scale, focuses HEADLESS-1, connects a virtual pointer and a screencopy reader, then
 * waits until each monitor's top-left pixel shows the background. ShowWindow starts colour clients
 * through HeadlessSway and has sway float, size and place them, remembering each by name with its
 * pid for CloseWindow. ReadScreen turns Bgrx32 frames into 0xRRGGBB pixels, the form of
 * kBackground. Keys go through wtype, and binding checks through sway's unbindsym reply.
 */
#include "tests/support/sway_desktop.h"
#include "platform/wayland/screen_copier.h"
#include "platform/wayland/sway_backend.h"
#include "tests/support/eventually.h"

#include <cmath>
#include <cstdio>

namespace tavrel::test {

using platform::Rect;

namespace {

// The value of "#204060" given to sway as its background, in ReadScreen's 0xRRGGBB form.
constexpr std::uint32_t kBackground = 0x204060;

} // namespace

// The constructor is protected, so desktops come from Start, which gives null when Setup fails.
std::unique_ptr<TestDesktop> SwayTestDesktop::Start(const std::vector<Monitor>& monitors) {
    std::unique_ptr<SwayTestDesktop> desktop(new SwayTestDesktop);
    if (!desktop->Setup(monitors)) {
        return nullptr;
    }
    return desktop;
}

SwayTestDesktop::SwayTestDesktop() = default;
SwayTestDesktop::~SwayTestDesktop() = default;

bool SwayTestDesktop::Setup(const std::vector<Monitor>& monitors) {
    HeadlessSway::Options options{.outputs = {}, .background = "#204060"};
    for (const Monitor& monitor : monitors) {
        // The output size is in pixels, the position in layout units: a 1280x720 layout at scale
        // 1.5 becomes a 1920x1080 output placed at layout.x, layout.y.
        options.outputs.push_back(
            {static_cast<int>(std::lround(monitor.layout.width * monitor.scale)),
             static_cast<int>(std::lround(monitor.layout.height * monitor.scale)), monitor.layout.x,
             monitor.layout.y, monitor.scale});
    }
    monitors_ = monitors;
    sway_ = HeadlessSway::Start(options);
    // The focused output is sway's primary monitor.
    if (!sway_ || !sway_->Command("focus output HEADLESS-1")) {
        return false;
    }
    // Before any program: a client hears of a pointer that comes later in
    // its own time, and loses what was sent before.
    pointer_ = VirtualPointer::Connect(sway_->waylandDisplay());
    if (!pointer_) {
        return false;
    }
    // A Wayland connection of the test's own, used only to read the screen back.
    copier_ = platform::ScreenCopier::Connect(sway_->waylandDisplay());
    if (!copier_) {
        std::fprintf(stderr, "SwayTestDesktop: no screencopy\n");
        return false;
    }
    // swaybg draws the background a moment after sway takes the layout;
    // until then an output shows sway's grey.
    const bool drawn = Eventually([&] {
        for (const Monitor& monitor : monitors_) {
            // One pixel at each monitor's corner; any monitor without the background makes the
            // whole check try again.
            const auto corner = ReadScreen({monitor.layout.x, monitor.layout.y, 1, 1});
            if (!corner || corner->pixels.empty() || corner->pixels.front() != kBackground) {
                return false;
            }
        }
        return true;
    });
    if (!drawn) {
        std::fprintf(stderr, "SwayTestDesktop: the background is not drawn\n");
    }
    return drawn;
}

std::optional<TestDesktop::Shown> SwayTestDesktop::ShowWindow(const std::string& name,
                                                              std::uint32_t colour, Rect place) {
    char hex[8];
    // The low 24 bits as six hex digits, e.g. 0x12ab34 becomes "12ab34"; eight bytes hold them and
    // the terminating null.
    std::snprintf(hex, sizeof hex, "%06x", colour & 0xffffff);
    const std::string size = std::to_string(place.width) + "x" + std::to_string(place.height);
    const pid_t pid = sway_->ShowColourWindow(name, hex, size);
    if (pid < 0) {
        return std::nullopt;
    }
    // Recorded before placing, so a window whose placement fails can still be stopped by
    // CloseWindow.
    windows_[name] = pid;
    // The criteria are anchored, so only the exact app_id matches; for place {10, 20, 300, 200}
    // the command reads "floating enable, resize set 300 200, move absolute position 10 20".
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
    // The rectangle is the one sway reports, which can differ from place.
    return Shown{name, {rect->x, rect->y, rect->width, rect->height}};
}

bool SwayTestDesktop::CloseWindow(const std::string& name) {
    const auto found = windows_.find(name);
    if (found == windows_.end()) {
        return false;
    }
    sway_->Stop(found->second);
    windows_.erase(found);
    // True once sway no longer reports a rectangle for the name.
    return Eventually([&] { return !sway_->WindowRect(name); });
}

bool SwayTestDesktop::Focus(const std::string& name) {
    // The focus counts only once sway reports that app_id as focused.
    return sway_->Command("[app_id=\"^" + name + "$\"] focus") &&
           Eventually([&] { return sway_->FocusedAppId() == name; });
}

bool SwayTestDesktop::MovePointer(platform::Point at) {
    return pointer_->MoveTo(at.x, at.y);
}

bool SwayTestDesktop::PressPointer(bool down) {
    return down ? pointer_->Press() : pointer_->Release();
}

std::optional<ProgramProcess::Desktop> SwayTestDesktop::ProgramDesktop() {
    return ProgramProcess::Desktop{
        .environment = sway_->ProgramEnvironment(),
        .windowShown = [this](pid_t) { return sway_->WindowShown("tavrel-screenshot"); },
        .windowWaitMs = 30000};
}

std::vector<TestDesktop::ProgramView> SwayTestDesktop::ProgramWindows(pid_t pid) {
    std::vector<ProgramView> views;
    for (const HeadlessSway::View& view : sway_->Views()) {
        // Only visible views of that process count.
        if (view.pid == pid && view.visible) {
            views.push_back(
                {view.name, {view.rect.x, view.rect.y, view.rect.width, view.rect.height}});
        }
    }
    return views;
}

std::optional<TestDesktop::Picture> SwayTestDesktop::ReadScreen(Rect area) {
    const auto pixels = copier_->Read(area);
    // Other pixel formats give no picture.
    if (!pixels || pixels->format != platform::PixelFormat::Bgrx32) {
        return std::nullopt;
    }
    Picture picture{pixels->width, pixels->height, {}};
    picture.pixels.reserve(static_cast<std::size_t>(pixels->width) *
                           static_cast<std::size_t>(pixels->height));
    for (int y = 0; y < pixels->height; ++y) {
        // Rows are stepped by stride, which can exceed width times 4.
        const std::uint8_t* row =
            pixels->storage->data() + static_cast<std::size_t>(y) * pixels->stride;
        for (int x = 0; x < pixels->width; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            // Bgrx bytes are blue, green, red, unused; e.g. bytes 60 40 20 xx pack to 0x204060.
            picture.pixels.push_back(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[0]});
        }
    }
    return picture;
}

platform::Backend SwayTestDesktop::MakeBackend() {
    return platform::MakeSwayBackend(sway_->swaySocket(), sway_->waylandDisplay());
}

// wtype types on a virtual keyboard of its own, which sway takes as any
// other keyboard.
bool SwayTestDesktop::TypeChord(platform::Chord chord) {
    // An empty name means the key has no keysym name, and nothing is run.
    const std::string key = KeysymName(chord.key);
    if (key.empty()) {
        return false;
    }
    std::vector<std::string> argv = {"wtype"};
    if (chord.alt) {
        // -M presses alt, -k taps the key, -m releases alt; success means wtype exited 0.
        argv.insert(argv.end(), {"-M", "alt", "-k", key, "-m", "alt"});
    } else {
        argv.insert(argv.end(), {"-k", key});
    }
    return sway_->Run(argv) == 0;
}

// sway's IPC lists no bindings; removing one succeeds only where it was.
std::optional<bool> SwayTestDesktop::HoldsChord(platform::Chord chord) {
    const std::string key = KeysymName(chord.key);
    if (key.empty()) {
        return std::nullopt;
    }
    // A successful answer also removes the binding, so the chord is unbound afterwards.
    const auto reply = sway_->Message(platform::SwayIpc::Type::Command,
                                      "unbindsym " + (chord.alt ? "Mod1+" + key : key));
    if (!reply || !reply->is_array() || reply->empty()) {
        return std::nullopt;
    }
    // The first result's success field; false when it has none.
    return (*reply)[0].value("success", false);
}

DesktopKind SwayDesktop() {
    return {"Sway", true, false, SwayTestDesktop::Start};
}

} // namespace tavrel::test
