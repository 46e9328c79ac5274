#include "app/first_capture_preparation.h"

#include "app/pages/option_pages.h"
#include "capture/file_naming.h"
#include "capture/image_writer.h"
#include "capture/target_size.h"

#include <optional>

namespace tavrel::app {
namespace {

// The standard capture's: the one a key most often asks for.
capture::ExpectedCapture ExpectedStandardCapture(const capture::Settings& settings,
                                                 platform::Rect screen) {
    capture::ExpectedCapture expected{screen.width, screen.height,
                                      capture::FormatExtension(settings)};
    const capture::Size size{screen.width, screen.height};
    const auto target =
        capture::TargetSize(size, settings.resizeStandard == capture::kSet, settings);
    expected.scaled = !target || *target != size;
    return expected;
}

// Keeps the page reads from being left out by the compiler.
volatile std::uint8_t gTouched = 0;

// The pixels go back to the display's pool when dropped; reading a byte of
// each page maps it in this program as well.
void TouchPages(const std::optional<platform::GrabbedPixels>& pixels) {
    if (!pixels || !pixels->storage) {
        return;
    }
    const std::uint8_t* bytes = pixels->storage->data();
    const std::size_t size = pixels->storage->size();
    std::uint8_t sum = 0;
    for (std::size_t at = 0; at < size; at += 4096) {
        sum = static_cast<std::uint8_t>(sum + bytes[at]);
    }
    gTouched = sum;
}

void WarmGrab(platform::Display& display, platform::Rect screen) {
    if (screen.empty()) {
        return;
    }
    // The answer touches nothing of the preparation, which may be gone by
    // the time a display that answers later does.
    display.readScreenThen(screen, TouchPages);
}

} // namespace

FirstCapturePreparation::FirstCapturePreparation(frmMain& window, platform::Display& display)
    : window_(window), display_(display) {
    if (display_.abilities().pressAndReleaseApart) {
        window_.hook().setPressWatcher([this] { prepare(true); });
    } else {
        window_.setCaptureWatcher([this] { prepare(false); });
    }
}

FirstCapturePreparation::~FirstCapturePreparation() {
    window_.hook().setPressWatcher({});
    window_.setCaptureWatcher({});
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FirstCapturePreparation::prepare(bool warmGrab) {
    if (thread_.joinable()) {
        return;
    }
    const platform::Rect screen = display_.primaryMonitor();
    thread_ = std::thread(capture::PrepareImageWriter,
                          ExpectedStandardCapture(window_.pages().settings(), screen));
    if (warmGrab) {
        WarmGrab(display_, screen);
    }
}

} // namespace tavrel::app
