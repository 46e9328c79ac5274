// One standard capture in the running program (grab the screen, name, encode
// and write the file) against what a user pays with other tools for a
// full-screen capture (a whole scrot or maim process), and against the floor:
// a bare shared-memory grab plus a bare libjpeg-turbo encode of that frame.
// All on the same 1920×1080 desktop-like screen, in one run; prints medians,
// file sizes and ratios.

#include "bench/capture/bench_save_context.h"
#include "bench/imaging/screen_frame.h"
#include "capture/capture_saver.h"
#include "capture/grab.h"
#include "platform/x11/x11_display.h"
#include "tests/support/test_display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/shm.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeMs(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double MedianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(TimeMs(work));
    }
    return Median(times);
}

// Puts the desktop-like frame on the root window, row band by row band (a
// request has a size limit).
void ShowFrame(xcb_connection_t* c, const tavrel::bench::ScreenFrame& frame) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, screen->root, 0, nullptr);
    const int rows = 64;
    for (int y = 0; y < frame.height; y += rows) {
        const int h = std::min(rows, frame.height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, gc,
                      static_cast<std::uint16_t>(frame.width), static_cast<std::uint16_t>(h), 0,
                      static_cast<std::int16_t>(y), 0, 24,
                      static_cast<std::uint32_t>(frame.stride * h),
                      frame.bgrx.data() + static_cast<std::size_t>(y) * frame.stride);
    }
    xcb_free_gc(c, gc);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

using BenchContext = tavrel::bench::BenchSaveContext;

// The floor: a shared-memory grab of the root and a libjpeg-turbo encode of
// the B, G, R, x pixels as they come, with the segment and the output buffer
// kept between runs.
class Floor {
  public:
    explicit Floor(xcb_connection_t* c) : c_(c) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const std::size_t size = std::size_t{kWidth} * kHeight * 4;
        shmid_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        memory_ = static_cast<std::uint8_t*>(shmat(shmid_, nullptr, 0));
        seg_ = xcb_generate_id(c);
        xcb_shm_attach(c, seg_, static_cast<std::uint32_t>(shmid_), 0);
        jpeg_ = tjInitCompress();
    }
    ~Floor() {
        xcb_shm_detach(c_, seg_);
        shmdt(memory_);
        shmctl(shmid_, IPC_RMID, nullptr);
        tjFree(output_);
        tjDestroy(jpeg_);
    }
    void Grab() {
        std::free(xcb_shm_get_image_reply(c_,
                                          xcb_shm_get_image(c_, root_, 0, 0, kWidth, kHeight, ~0u,
                                                            XCB_IMAGE_FORMAT_Z_PIXMAP, seg_, 0),
                                          nullptr));
    }
    unsigned long Encode() {
        // libjpeg-turbo reuses the buffer of the last run; size says how big
        // it is going in and how much was written coming out.
        tjCompress2(jpeg_, memory_, kWidth, kWidth * 4, kHeight, TJPF_BGRX, &output_, &size_,
                    TJSAMP_420, 80, 0);
        return size_;
    }

  private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    int shmid_ = -1;
    std::uint8_t* memory_ = nullptr;
    xcb_shm_seg_t seg_ = 0;
    tjhandle jpeg_ = nullptr;
    unsigned char* output_ = nullptr;
    unsigned long size_ = 0;
};

} // namespace

int main() {
    auto display = tavrel::test::TestDisplay::Start({.width = kWidth, .height = kHeight});
    if (!display) {
        return 1;
    }
    ::setenv("DISPLAY", display->name().c_str(), 1);
    xcb_connection_t* c = xcb_connect(display->name().c_str(), nullptr);
    ShowFrame(c, tavrel::bench::MakeScreenFrame(kWidth, kHeight));

    std::string pattern = (fs::temp_directory_path() / "tavrel-bench-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    auto screen = tavrel::platform::ConnectDisplay(display->name());
    BenchContext context;
    context.values.outputDir = folder.string();
    context.values.nameTemplate = "capture";
    tavrel::capture::CaptureSaver saver(context, "/nonexistent.wav");
    const int runs = 15;

    struct Row {
        std::string name;
        double ms;
        std::uintmax_t bytes;
    };
    std::vector<Row> ours;
    for (const char* format : {"JPG", "PNG", "BMP", "TIF", "GIF"}) {
        context.values.format = format;
        std::string ext(format);
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        const int n = std::string(format) == "GIF" ? 5 : runs;
        // The X11 display answers before the grab returns.
        const auto grabAndSave = [&] {
            tavrel::capture::GrabScreenThen(*screen, [&](tavrel::capture::CapturedPicturePtr p) {
                saver.SaveCapture(std::move(p), false,
                                  tavrel::capture::InterpolationMode::HighQualityBilinear);
            });
        };
        grabAndSave(); // warm up
        const double ms = MedianMs(n, grabAndSave);
        ours.push_back(
            {std::string("ours ") + format, ms, fs::file_size(folder / ("capture." + ext))});
    }

    // A standard capture with the pointer drawn in against one without, the
    // runs taken in turns so that both see the same machine. The grab alone
    // shows what the pointer costs; the whole capture, how much of it a user
    // pays.
    context.values.format = "JPG";
    xcb_warp_pointer(c, XCB_NONE, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 0, 0,
                     kWidth / 2, kHeight / 2);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const auto grabStandard = [&](bool drawPointer) {
        tavrel::capture::CapturedPicturePtr picture;
        tavrel::capture::GrabStandardThen(
            *screen, {.activeWindowOnly = false, .monitors = 0, .drawPointer = drawPointer},
            [&](tavrel::capture::CapturedPicturePtr grabbed) { picture = std::move(grabbed); });
        return picture;
    };
    std::vector<double> grabPlain;
    std::vector<double> grabPointer;
    std::vector<double> capturePlain;
    std::vector<double> capturePointer;
    grabStandard(true); // warm up
    for (int i = 0; i < 4 * runs; ++i) {
        grabPlain.push_back(TimeMs([&] { grabStandard(false); }));
        grabPointer.push_back(TimeMs([&] { grabStandard(true); }));
    }
    for (int i = 0; i < runs; ++i) {
        const auto save = [&](bool drawPointer) {
            saver.SaveCapture(grabStandard(drawPointer), false,
                              tavrel::capture::InterpolationMode::HighQualityBilinear);
        };
        capturePlain.push_back(TimeMs([&] { save(false); }));
        capturePointer.push_back(TimeMs([&] { save(true); }));
    }

    Floor floor(c);
    floor.Grab();
    floor.Encode();
    unsigned long floorBytes = 0;
    const double floorMs = MedianMs(runs, [&] {
        floor.Grab();
        floorBytes = floor.Encode();
    });

    const auto tool = [&](const std::vector<std::string>& argv, const fs::path& file) {
        display->Run(argv); // warm the page cache
        const double ms = MedianMs(runs, [&] { display->Run(argv); });
        std::error_code error;
        return Row{argv[0] + " " + file.extension().string().substr(1), ms,
                   fs::exists(file) ? fs::file_size(file, error) : 0};
    };
    const fs::path scrotPng = folder / "scrot.png";
    const fs::path scrotJpg = folder / "scrot.jpg";
    const fs::path maimPng = folder / "maim.png";
    const fs::path maimJpg = folder / "maim.jpg";
    const Row scrotP = tool({"scrot", "-o", scrotPng.string()}, scrotPng);
    const Row scrotJ = tool({"scrot", "-o", "-q", "80", scrotJpg.string()}, scrotJpg);
    const Row maimP = tool({"maim", maimPng.string()}, maimPng);
    const Row maimJ = tool({"maim", "-f", "jpg", "-m", "8", maimJpg.string()}, maimJpg);

    std::printf("Full-screen capture, 1920x1080, median of %d (GIF: 5), milliseconds and bytes\n",
                runs);
    std::printf("%-22s %10s %12s\n", "what", "ms", "bytes");
    for (const Row& r : ours) {
        std::printf("%-22s %10.2f %12ju\n", r.name.c_str(), r.ms, r.bytes);
    }
    std::printf("%-22s %10.2f %12lu\n", "floor shm+turbojpeg", floorMs, floorBytes);
    for (const Row& r : {scrotP, scrotJ, maimP, maimJ}) {
        std::printf("%-22s %10.2f %12ju\n", r.name.c_str(), r.ms, r.bytes);
    }
    const Row& jpg = ours[0];
    const Row& png = ours[1];
    std::printf("\nratios\n");
    std::printf("ours JPG / floor            %6.2fx time (goal <= 2)\n", jpg.ms / floorMs);
    std::printf("ours JPG / scrot JPG        %6.2fx time, %6.2fx size\n", jpg.ms / scrotJ.ms,
                double(jpg.bytes) / double(scrotJ.bytes));
    std::printf(
        "ours PNG / scrot PNG        %6.2fx time (goal <= 0.33), %6.2fx size (goal <= 1.10)\n",
        png.ms / scrotP.ms, double(png.bytes) / double(scrotP.bytes));
    std::printf("ours PNG / maim PNG         %6.2fx time, %6.2fx size\n", png.ms / maimP.ms,
                double(png.bytes) / double(maimP.bytes));
    std::printf("ours JPG / maim JPG         %6.2fx time, %6.2fx size\n", jpg.ms / maimJ.ms,
                double(jpg.bytes) / double(maimJ.bytes));

    const double gPlain = Median(grabPlain);
    const double gPointer = Median(grabPointer);
    const double cPlain = Median(capturePlain);
    const double cPointer = Median(capturePointer);
    std::printf("\nstandard capture with the pointer drawn in, medians (grab: %d runs, capture "
                "JPG: %d), in turns\n",
                4 * runs, runs);
    std::printf("%-22s %10s %10s %10s %8s\n", "what", "without", "with", "difference", "ratio");
    std::printf("%-22s %10.3f %10.3f %10.3f %7.2fx\n", "grab ms", gPlain, gPointer,
                gPointer - gPlain, gPointer / gPlain);
    std::printf("%-22s %10.3f %10.3f %10.3f %7.2fx\n", "grab + save JPG ms", cPlain, cPointer,
                cPointer - cPlain, cPointer / cPlain);

    screen.reset();
    xcb_disconnect(c);
    fs::remove_all(folder);
    return 0;
}
