// From a capture key's release to the finished file, measured from outside
// as a user's keyboard sends keys: the real program runs in a nested display
// (Xephyr, a window of a private Xvfb), F12 is pressed and released on the
// outer display while the Xephyr window has the focus, so it arrives inside
// from Xephyr's keyboard as from a real one, and the file is seen by
// inotify. The bare floor (key_floor: raw key release, shared-memory grab,
// libjpeg-turbo or libpng, rename) is measured the same way in the same run.
// Prints median, 95th percentile and first capture after start, side by side
// with ratios and differences; a held key; memory at rest beside a bare Qt
// window program.
//
//   key_file_bench [--starts N] [--taps N] [--no-4k | --only-4k] [--program PATH]
//                  [--samples] [--gap MS]
//
// --program measures another build of the program (say, an earlier one);
// --samples prints every tap's time in order, the taps of a start together.

#include "bench/process_status.h"
#include "capture/settings.h"
#include "persist/config_file.h"
#include "platform/x11/xcb_handles.h"
#include "tests/support/test_display.h"
#include "tests/triggers/nested_display.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tavrel::platform::x11::ConnectionPtr;
using tavrel::platform::x11::WaitReply;
using tavrel::test::NestedDisplay;
using tavrel::test::TestDisplay;

constexpr xcb_keysym_t kF12 = 0xffc9;
// How long a tap holds the key down: a quick press of a finger.
constexpr auto kTapHold = std::chrono::milliseconds(60);
// Between taps: far longer than any repeat gap, so no tap looks like the
// repeat of the one before (--gap MS).
auto gBetweenTaps = std::chrono::milliseconds(300);
// From the window being up to the first key: a user's first press comes a
// moment after the window appears.
constexpr auto kSettle = std::chrono::seconds(1);
constexpr auto kFileLimit = std::chrono::seconds(5);
bool gShowSamples = false; // --samples

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A keyboard on the outer display: XTEST key events go to the window with the
// focus there, the Xephyr window.
class OuterKeyboard {
  public:
    explicit OuterKeyboard(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        xcb_connection_t* c = connection_.get();
        const xcb_setup_t* setup = xcb_get_setup(c);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto mapping = WaitReply(xcb_get_keyboard_mapping_reply, c,
                                 xcb_get_keyboard_mapping(c, setup->min_keycode, count));
        if (!mapping) {
            return;
        }
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
        for (int i = 0; i < length && f12_ == 0; ++i) {
            if (syms[i] == kF12) {
                f12_ = static_cast<xcb_keycode_t>(setup->min_keycode +
                                                  i / mapping->keysyms_per_keycode);
            }
        }
    }
    bool ok() const { return f12_ != 0; }
    void Press() { Send(XCB_KEY_PRESS); }
    // Returns the moment the release left for the server.
    Clock::time_point Release() {
        const auto at = Clock::now();
        Send(XCB_KEY_RELEASE);
        return at;
    }

  private:
    void Send(std::uint8_t type) {
        xcb_connection_t* c = connection_.get();
        xcb_test_fake_input(c, type, f12_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    }
    ConnectionPtr connection_;
    xcb_keycode_t f12_ = 0;
};

// Files that get their name in a folder; names starting with a dot are the
// hidden files being written.
class FileWatch {
  public:
    explicit FileWatch(const fs::path& folder) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CREATE);
    }
    ~FileWatch() { ::close(fd_); }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // The moment the next finished file was seen, or nothing before the limit.
    std::optional<Clock::time_point> Next(Clock::duration limit) {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            if (queued_ > 0) {
                --queued_;
                return seen_;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() < 0) {
                return std::nullopt;
            }
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            seen_ = Clock::now();
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && event->name[0] != '.') {
                    ++queued_;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    // Files named since the last call, without waiting.
    int Drain() {
        int count = 0;
        while (Next(std::chrono::milliseconds(0))) {
            ++count;
        }
        return count;
    }

  private:
    int fd_;
    int queued_ = 0;
    Clock::time_point seen_;
};

struct Samples {
    std::vector<double> taps;  // every tap but the first after a start
    std::vector<double> first; // the first tap after each start
    int missed = 0;
};

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) {
        return NAN;
    }
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

class Bench {
  public:
    // program: another build of the program to measure (with this build's
    // files beside it), or empty.
    Bench(int width, int height, const fs::path& root, fs::path program)
        : root_(root), program_(std::move(program)), width_(width), height_(height) {
        outer_ = TestDisplay::Start({.width = width, .height = height});
        if (!outer_) {
            return;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height);
        nested_ = std::make_unique<NestedDisplay>(*outer_, root, screen);
        if (!nested_->ready()) {
            return;
        }
        outer_->Run({"xdotool", "windowfocus", "--sync", nested_->window()});
        keyboard_ = std::make_unique<OuterKeyboard>(outer_->name());
    }
    bool ready() const { return nested_ && nested_->ready() && keyboard_ && keyboard_->ok(); }

    // Starts the program (or the floor) with captures going to the folder;
    // the process id once it is ready for keys, -1 otherwise.
    pid_t StartProgram(const fs::path& folder, const std::string& format) {
        tavrel::capture::Settings settings;
        settings.outputDir = folder.string();
        settings.format = format == "png" ? "PNG" : "JPG";
        settings.jpegQuality = "80";
        settings.resizeStandard = tavrel::capture::kClear;
        settings.beep = tavrel::capture::kClear;
        settings.language = "Portugues";
        if (!tavrel::persist::SaveConfigFile(programFolder() / "config.ini", settings).ok()) {
            return -1;
        }
        return StartShowing({(programFolder() / "tavrel-screenshot").string()});
    }
    pid_t StartBareWindow() { return StartShowing({BARE_QT_WINDOW}); }
    pid_t StartFloor(const fs::path& folder, const std::string& format) {
        const fs::path ready = folder / ".floor-ready";
        fs::remove(ready);
        const pid_t pid = nested_->Spawn({KEY_FLOOR, folder.string(), format});
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!fs::exists(ready)) {
            if (Clock::now() > deadline) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pid;
    }
    void Stop(pid_t pid) { outer_->Stop(pid); }

    // A tap: the time from its release to the file, or nothing.
    std::optional<double> Tap(FileWatch& files) {
        files.Drain();
        keyboard_->Press();
        std::this_thread::sleep_for(kTapHold);
        const auto released = keyboard_->Release();
        const auto seen = files.Next(kFileLimit);
        std::this_thread::sleep_for(gBetweenTaps);
        if (!seen) {
            return std::nullopt;
        }
        return Ms(*seen - released);
    }

    // The key held down long enough to repeat; the files it made, and the
    // time from its release to the first file after it.
    struct Held {
        int files = 0;
        std::optional<double> ms;
    };
    Held Hold(FileWatch& files, std::chrono::milliseconds hold) {
        files.Drain();
        keyboard_->Press();
        std::this_thread::sleep_for(hold);
        Held held;
        held.files = files.Drain();
        const auto released = keyboard_->Release();
        if (const auto seen = files.Next(kFileLimit)) {
            held.ms = Ms(*seen - released);
            ++held.files;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        held.files += files.Drain();
        return held;
    }

    // Starts, settles, taps; the first tap after the start apart.
    template <typename Start>
    void Round(Start start, const fs::path& folder, int taps, Samples& samples) {
        fs::create_directories(folder);
        FileWatch files(folder);
        const pid_t pid = start();
        if (pid < 0) {
            ++samples.missed;
            return;
        }
        std::this_thread::sleep_for(kSettle);
        for (int i = 0; i < taps + 1; ++i) {
            if (const auto ms = Tap(files)) {
                (i == 0 ? samples.first : samples.taps).push_back(*ms);
            } else {
                // The process failed or ended: the next start tries again.
                ++samples.missed;
                break;
            }
        }
        Stop(pid);
    }

    fs::path programFolder() {
        const fs::path folder = root_ / "program";
        if (!fs::exists(folder)) {
            const fs::path build = TAVREL_BUILD_DIR;
            fs::create_directories(folder / "home");
            for (const char* file : {"tavrel-screenshot", "tavrel-imaging.so"}) {
                fs::copy_file(build / file, folder / file);
            }
            if (!program_.empty()) {
                fs::copy_file(program_, folder / "tavrel-screenshot",
                              fs::copy_options::overwrite_existing);
            }
            for (const char* dir : {"language", "theme"}) {
                fs::copy(build / dir, folder / dir, fs::copy_options::recursive);
            }
        }
        return folder;
    }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    // Starts a program on the nested display and waits for its window.
    pid_t StartShowing(const std::vector<std::string>& argv) {
        ConnectionPtr watch(xcb_connect(nested_->name().c_str(), nullptr));
        xcb_connection_t* c = watch.get();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        (void)WaitReply(xcb_get_input_focus_reply, c, xcb_get_input_focus(c));
        const fs::path home = programFolder() / "home";
        const fs::path runtime = root_ / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        const pid_t pid = outer_->Spawn(argv, {nested_->environment(), "HOME=" + home.string(),
                                               "XDG_CONFIG_HOME=" + home.string(),
                                               "XDG_RUNTIME_DIR=" + runtime.string()});
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&pfd, 1, 100);
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped) {
                    return pid;
                }
            }
        }
        outer_->Stop(pid);
        return -1;
    }

    fs::path root_;
    fs::path program_;
    int width_;
    int height_;
    std::unique_ptr<TestDisplay> outer_;
    std::unique_ptr<NestedDisplay> nested_;
    std::unique_ptr<OuterKeyboard> keyboard_;
};

void PrintRow(const char* what, double ours, double floor) {
    std::printf("  %-26s %8.1f ms %8.1f ms %7.2fx %+8.1f ms\n", what, ours, floor, ours / floor,
                ours - floor);
}

void Measure(Bench& bench, const fs::path& root, const std::string& format, int starts, int taps) {
    Samples ours;
    Samples floor;
    const fs::path folder = root / ("captures-" + format);
    for (int s = 0; s < starts; ++s) {
        const auto runOurs = [&] {
            bench.Round([&] { return bench.StartProgram(folder / "ours", format); },
                        folder / "ours", taps, ours);
        };
        const auto runFloor = [&] {
            bench.Round([&] { return bench.StartFloor(folder / "floor", format); },
                        folder / "floor", taps, floor);
        };
        // Turns about, so that neither always runs after the other.
        if (s % 2 == 0) {
            runOurs();
            runFloor();
        } else {
            runFloor();
            runOurs();
        }
    }
    fs::remove_all(folder);
    std::string upper = format;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    std::printf("%dx%d %s, %zu taps (%d starts x %d), first capture of each start apart%s\n",
                bench.width(), bench.height(), upper.c_str(), ours.taps.size(), starts, taps,
                ours.missed + floor.missed > 0 ? " (SOME TAPS GAVE NO FILE)" : "");
    std::printf("  %-26s %11s %11s %8s %11s\n", "", "program", "floor", "ratio", "difference");
    const double floorMedian = Quantile(floor.taps, 0.5);
    PrintRow("median", Quantile(ours.taps, 0.5), floorMedian);
    PrintRow("95th percentile", Quantile(ours.taps, 0.95), Quantile(floor.taps, 0.95));
    PrintRow("first after start (median)", Quantile(ours.first, 0.5), Quantile(floor.first, 0.5));
    PrintRow("first after start (worst)", Quantile(ours.first, 1.0), Quantile(floor.first, 1.0));
    PrintRow("worst first vs floor median", Quantile(ours.first, 1.0), floorMedian);
    if (ours.missed + floor.missed > 0) {
        std::printf("  no file: program %d, floor %d\n", ours.missed, floor.missed);
    }
    if (gShowSamples) {
        for (const auto* samples : {&ours, &floor}) {
            std::printf("  %s taps in order:", samples == &ours ? "program" : "floor");
            for (const double ms : samples->taps) {
                std::printf(" %.1f", ms);
            }
            std::printf("\n");
        }
    }
}

void MeasureHeld(Bench& bench, const fs::path& root) {
    const fs::path folder = root / "held";
    fs::create_directories(folder);
    FileWatch files(folder);
    const pid_t pid = bench.StartProgram(folder, "jpg");
    if (pid < 0) {
        std::printf("held key: the program did not start\n");
        return;
    }
    std::this_thread::sleep_for(kSettle);
    // The first capture after start is measured apart.
    (void)bench.Tap(files);
    const auto held = bench.Hold(files, std::chrono::milliseconds(1500));
    bench.Stop(pid);
    fs::remove_all(folder);
    std::printf("F12 held 1.5 s (repeating), JPG: %d file(s) (expected 1); release to file "
                "%.1f ms\n",
                held.files, held.ms.value_or(NAN));
}

void MeasureMemory(Bench& bench, const fs::path& root) {
    fs::create_directories(root / "memory");
    const pid_t ours = bench.StartProgram(root / "memory", "jpg");
    const pid_t bare = bench.StartBareWindow();
    if (ours < 0 || bare < 0) {
        std::printf("memory at rest: a program did not start\n");
        return;
    }
    // Long enough for anything started once the window is up to be done.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long oursKb = tavrel::bench::ProcessStatusField(ours, "VmRSS:");
    const long bareKb = tavrel::bench::ProcessStatusField(bare, "VmRSS:");
    bench.Stop(ours);
    bench.Stop(bare);
    std::printf("memory at rest 3 s after the window is up (VmRSS): program %ld KB, bare Qt "
                "window %ld KB, difference %ld KB (goal <= 20480)\n",
                oursKb, bareKb, oursKb - bareKb);
}

} // namespace

int main(int argc, char** argv) {
    // Figures show as they come: a run takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int starts = 5;
    int taps = 6;
    bool full = true;
    bool fourK = true;
    fs::path program;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--starts" && i + 1 < argc) {
            starts = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--taps" && i + 1 < argc) {
            taps = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--no-4k") {
            fourK = false;
        } else if (arg == "--gap" && i + 1 < argc) {
            gBetweenTaps = std::chrono::milliseconds(std::max(30, std::atoi(argv[++i])));
        } else if (arg == "--samples") {
            gShowSamples = true;
        } else if (arg == "--only-4k") {
            full = false;
        } else if (arg == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: key_file_bench [--starts N] [--taps N] [--no-4k | --only-4k] "
                         "[--program PATH] [--samples] [--gap MS]\n");
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "tavrel-key-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const fs::path root = pattern;
    std::printf("Key release to file, F12 typed on the outer display into a nested display; "
                "%d ms taps, %lld ms apart; first key %lld s after the window is up\n",
                static_cast<int>(kTapHold.count()), static_cast<long long>(gBetweenTaps.count()),
                static_cast<long long>(kSettle.count()));
    int status = 0;
    if (full) {
        Bench bench(1920, 1080, root, program);
        if (bench.ready()) {
            Measure(bench, root, "jpg", starts, taps);
            Measure(bench, root, "png", starts, taps);
            MeasureHeld(bench, root);
            MeasureMemory(bench, root);
        } else {
            std::fprintf(stderr, "key_file_bench: no nested 1920x1080 display\n");
            status = 1;
        }
    }
    if (fourK && status == 0) {
        Bench bench(3840, 2160, root, program);
        if (bench.ready()) {
            Measure(bench, root, "jpg", std::max(1, starts - 2), taps);
            Measure(bench, root, "png", std::max(1, starts - 2), taps);
        } else {
            std::fprintf(stderr, "key_file_bench: no nested 3840x2160 display\n");
            status = 1;
        }
    }
    fs::remove_all(root);
    return status;
}
