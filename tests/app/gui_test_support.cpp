// glib (under vips) names a field "signals", which Qt defines as a macro.
#include <vips/vips8>

#include "tests/app/gui_test_support.h"
#include "tests/support/eventually.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

namespace tavrel::test {

// The timer has no parent, so the destructor deletes it. Polling every 20 ms means a box opened by
// the code under test is closed soon after it appears, but only while the test lets Qt process
// events, as QTest::qWait and WaitFor do.
MessageCatcher::MessageCatcher() : timer_(new QTimer) {
    QObject::connect(timer_, &QTimer::timeout, [this] { poll(); });
    timer_->start(20);
}

MessageCatcher::~MessageCatcher() {
    delete timer_;
}

// Only the active modal widget counts, and only when it is a QMessageBox. Each tick records and
// accepts at most one box, so a box that reappears is recorded again, once for each time it was
// shown.
void MessageCatcher::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
        return;
    }
    messages_.push_back({box->text(), box->windowTitle(), box->icon() == QMessageBox::Critical});
    box->accept();
}

// mkdtemp replaces the six X's in place and creates the folder for the owner alone. When it fails
// the whole test process aborts, so no test runs without its folder.
TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    path_ = pattern;
}

// Owner permissions are added before removal so that remove_all can enter a folder a test has
// closed. Errors are dropped because a destructor has no way to report them.
TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// VIPS_INIT runs once per process through the static. A file vips cannot read leaves width 0,
// height 0 and no pixels, so a caller's comparison fails instead of throwing.
Rgb ReadImageFile(const std::filesystem::path& file) {
    static const bool started = VIPS_INIT("tavrel-tests") == 0;
    (void)started;
    Rgb out;
    try {
        vips::VImage image = vips::VImage::new_from_file(file.c_str());
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        // After the sRGB conversion a fourth band is alpha. Keeping the first three makes a PNG
        // with transparency compare byte for byte with the screen's RGB.
        if (image.bands() == 4) {
            image = image.extract_band(0, vips::VImage::option()->set("n", 3));
        }
        image = image.cast(VIPS_FORMAT_UCHAR);
        std::size_t size = 0;
        void* memory = image.write_to_memory(&size);
        out.width = image.width();
        out.height = image.height();
        const auto* bytes = static_cast<const std::uint8_t*>(memory);
        out.pixels.assign(bytes, bytes + size);
        g_free(memory);
    } catch (const vips::VError&) {
        vips_error_clear();
    }
    return out;
}

Rgb ReadScreen(const std::string& display) {
    Rgb out;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* reply =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr);
    if (reply != nullptr) {
        out.width = screen->width_in_pixels;
        out.height = screen->height_in_pixels;
        const std::uint8_t* data = xcb_get_image_data(reply);
        // The loop reads the reply as 4 bytes a pixel with blue first, then green, then red. It
        // writes each pixel out as red, green, blue to match ReadImageFile's layout.
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 3);
        for (std::size_t i = 0, n = static_cast<std::size_t>(out.width) * out.height; i < n; ++i) {
            out.pixels[i * 3] = data[i * 4 + 2];
            out.pixels[i * 3 + 1] = data[i * 4 + 1];
            out.pixels[i * 3 + 2] = data[i * 4];
        }
        std::free(reply);
    }
    xcb_disconnect(c);
    return out;
}

// Between checks QTest::qWait(10) runs queued events and timers. Without it, nothing the window
// does, and no MessageCatcher poll, could make the condition true while the test waits.
bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    return Eventually(condition, milliseconds, [] { QTest::qWait(10); });
}

} // namespace tavrel::test
