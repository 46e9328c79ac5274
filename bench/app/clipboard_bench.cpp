// What copying each capture to the clipboard adds to a capture: the save of a
// full-HD desktop-like frame alone against the save followed by the copy the
// window makes once the file has its name, for JPG and PNG, in one run on a
// display of its own. Prints medians, differences and ratios.

#include "app/capture_clipboard.h"
#include "bench/imaging/screen_frame.h"
#include "capture/captured_picture.h"
#include "capture/image_writer.h"
#include "tests/support/test_display.h"
#include "ui/file_descriptor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An odd count gives a true middle: of the 21 sorted times, index 10 is the median, with ten runs
// faster and ten slower.
constexpr int kRuns = 21;

// Times each call on the steady clock in milliseconds, then sorts the times and takes the middle
// element.
double MedianMs(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Copies the frame's BGRX bytes into heap storage of the same size, keeping width, height and
// stride. A failed allocation ends the bench with status 1.
tavrel::capture::CapturedPicture FramePicture(const tavrel::bench::ScreenFrame& frame) {
    tavrel::platform::GrabbedPixels pixels;
    pixels.width = frame.width;
    pixels.height = frame.height;
    pixels.stride = frame.stride;
    pixels.storage = tavrel::platform::HeapPixelStorage::Allocate(frame.bgrx.size());
    if (!pixels.storage) {
        std::fprintf(stderr, "clipboard_bench: out of memory\n");
        std::exit(1);
    }
    std::memcpy(pixels.storage->data(), frame.bgrx.data(), frame.bgrx.size());
    return tavrel::capture::CapturedPicture(std::move(pixels));
}

} // namespace

int main(int argc, char** argv) {
    auto display = tavrel::test::TestDisplay::Start();
    if (!display) {
        std::fprintf(stderr, "clipboard_bench: no display\n");
        return 1;
    }
    ::setenv("DISPLAY", display->name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // DISPLAY and QT_QPA_PLATFORM are set before the application object exists, since Qt picks its
    // platform plugin and display when it is constructed. xcb keeps it on the started X display.
    QGuiApplication application(argc, argv);

    const auto frame = tavrel::bench::MakeScreenFrame(1920, 1080);
    const auto picture = FramePicture(frame);
    const fs::path folder = fs::temp_directory_path() / "tavrel-clipboard-bench";
    fs::create_directories(folder);

    std::printf("1920x1080 capture, medians of %d runs       save only   save+copy  difference  "
                "ratio\n",
                kRuns);
    for (const std::string extension : {"jpg", "png"}) {
        tavrel::capture::EncodeRequest request;
        request.extension = extension;
        request.target = {frame.width, frame.height};
        const fs::path path = folder / ("capture." + extension);
        const auto save = [&] {
            // As the program does: a new file, written through its descriptor.
            const tavrel::ui::FileDescriptor file(
                ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
            // A failure text from the writer ends the run, so no median includes a failed save.
            if (const auto failure =
                    tavrel::capture::WriteImageFile(picture, request, file.get())) {
                std::fprintf(stderr, "clipboard_bench: %s\n", failure->c_str());
                std::exit(1);
            }
        };
        const auto copy = [&] {
            if (!tavrel::app::CopyCaptureToClipboard(QString::fromStdString(path.string()))) {
                std::exit(1);
            }
        };
        // One untimed save and copy come first, so the costs of a first call stay out of the
        // medians.
        save();
        copy();
        const double alone = MedianMs(save);
        const double withCopy = MedianMs([&] {
            save();
            copy();
        });
        // For example, 40.0 ms alone and 46.0 ms with the copy print +6.0 ms and 1.15x.
        std::printf("  %-40s %8.1f ms %8.1f ms %+9.1f ms %6.2fx\n", extension.c_str(), alone,
                    withCopy, withCopy - alone, withCopy / alone);
    }
    // Leaves the clipboard empty and deletes the temporary folder with both capture files.
    QGuiApplication::clipboard()->clear();
    fs::remove_all(folder);
    return 0;
}
