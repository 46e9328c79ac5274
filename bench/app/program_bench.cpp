// The program as a user runs it, measured beside a bare Qt window program
// started the same way on the same private display: start to window shown,
// memory at rest, peak memory of a 1920×1080 capture, growth over 1000 timed
// captures, CPU time and wake-ups over a quiet period. Prints figures and
// ratios.

#include "bench/process_status.h"
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/support/test_display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// CPU ticks (user + system) of a process.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) {
        fields >> skip;
    }
    long user = 0;
    long system = 0;
    fields >> user >> system;
    return user + system;
}

// Waits for the next top-level window of the display to be mapped; returns
// the time since start in milliseconds.
double WaitForMap(xcb_connection_t* c, Clock::time_point start) {
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    return -1;
}

struct Started {
    pid_t pid = -1;
    double ms = 0;
};

Started StartAndWait(tavrel::test::TestDisplay& display, const std::string& program,
                     const std::vector<std::string>& env) {
    xcb_connection_t* c = xcb_connect(display.name().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const auto start = Clock::now();
    Started s;
    s.pid = display.Spawn({program}, env);
    s.ms = WaitForMap(c, start);
    xcb_disconnect(c);
    return s;
}

// Finished captures in a folder: the file being written is a hidden
// temporary one until it gets its name.
long CountCaptures(const fs::path& folder) {
    long count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename().string().front() != '.' ? 1 : 0;
    }
    return count;
}

fs::path ProgramFolder(const fs::path& root) {
    const fs::path build = TAVREL_BUILD_DIR;
    const fs::path folder = root / "program";
    fs::create_directories(folder / "home");
    for (const char* file : {"tavrel-screenshot", "tavrel-imaging.so"}) {
        fs::copy_file(build / file, folder / file);
    }
    for (const char* dir : {"language", "theme"}) {
        fs::copy(build / dir, folder / dir, fs::copy_options::recursive);
    }
    return folder;
}

} // namespace

int main() {
    auto display = tavrel::test::TestDisplay::Start({.width = 1920, .height = 1080});
    if (!display) {
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "tavrel-program-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path folder = ProgramFolder(root);
    const fs::path captures = root / "captures";
    fs::create_directories(captures);
    const std::vector<std::string> env = {"HOME=" + (folder / "home").string(),
                                          "XDG_CONFIG_HOME=" + (folder / "home").string()};

    // Start-up: the median of kStarts starts of each, taken in turns, with
    // the order of each pair swapped every time so that neither always runs
    // after the other.
    constexpr int kStarts = 31;
    std::vector<double> ours;
    std::vector<double> bare;
    const auto startOnce = [&](const std::string& program, std::vector<double>& times) {
        const Started started = StartAndWait(*display, program, env);
        times.push_back(started.ms);
        display->Stop(started.pid);
    };
    for (int i = 0; i < kStarts; ++i) {
        if (i % 2 == 0) {
            startOnce((folder / "tavrel-screenshot").string(), ours);
            startOnce(BARE_QT_WINDOW, bare);
        } else {
            startOnce(BARE_QT_WINDOW, bare);
            startOnce((folder / "tavrel-screenshot").string(), ours);
        }
    }
    std::sort(ours.begin(), ours.end());
    std::sort(bare.begin(), bare.end());

    // The first capture after start loads the image library; a click on the
    // capture button until the file is there, then a second click.
    std::vector<double> captureMs;
    {
        tavrel::capture::Settings single;
        single.outputDir = (root / "single").string();
        single.resizeStandard = 0;
        fs::create_directories(single.outputDir);
        (void)tavrel::persist::SaveConfigFile(folder / "config.ini", single);
        auto started = StartAndWait(*display, (folder / "tavrel-screenshot").string(), env);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::string found;
        display->Run(
            {"xdotool", "search", "--pid", std::to_string(started.pid), "--name", "^Tavrel"},
            &found);
        const std::string id = found.substr(0, found.find('\n'));
        for (int i = 1; i <= 2; ++i) {
            display->Run({"xdotool", "mousemove", "--window", id, "505", "371"});
            // xdotool lingers about 100 ms after the click: time from its
            // start, not its end.
            const auto clicked = Clock::now();
            const pid_t click = display->Spawn({"xdotool", "click", "1"});
            const auto until = clicked + std::chrono::seconds(10);
            while (CountCaptures(single.outputDir) < i && Clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            captureMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - clicked).count());
            ::waitpid(click, nullptr, 0);
            display->Forget(click);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        display->Stop(started.pid);
    }

    // A configuration with auto-capture armed every 10 ms into the test folder,
    // no resize, JPG.
    tavrel::capture::Settings settings;
    settings.outputDir = captures.string();
    settings.autoCapture = 1;
    settings.autoSeconds = "0.01";
    settings.resizeStandard = 0;
    settings.language = "Portugues";
    (void)tavrel::persist::SaveConfigFile(folder / "config.ini", settings);

    auto program = StartAndWait(*display, (folder / "tavrel-screenshot").string(), env);
    auto reference = StartAndWait(*display, BARE_QT_WINDOW, env);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long restOurs = tavrel::bench::ProcessStatusField(program.pid, "VmRSS:");
    const long restBare = tavrel::bench::ProcessStatusField(reference.pid, "VmRSS:");

    // Quiet period: nothing happens on the display for 5 seconds.
    const long cpu0 = CpuTicks(program.pid);
    const long wake0 = tavrel::bench::ProcessStatusField(program.pid, "voluntary_ctxt_switches:");
    const long cpuBare0 = CpuTicks(reference.pid);
    const long wakeBare0 =
        tavrel::bench::ProcessStatusField(reference.pid, "voluntary_ctxt_switches:");
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const long cpu = CpuTicks(program.pid) - cpu0;
    const long wakes =
        tavrel::bench::ProcessStatusField(program.pid, "voluntary_ctxt_switches:") - wake0;
    const long cpuBare = CpuTicks(reference.pid) - cpuBare0;
    const long wakesBare =
        tavrel::bench::ProcessStatusField(reference.pid, "voluntary_ctxt_switches:") - wakeBare0;
    display->Stop(reference.pid);

    // Start the timed captures with the capture button (the window is at the
    // display's corner: no window manager).
    std::string geometry;
    display->Run({"xdotool", "search", "--pid", std::to_string(program.pid), "--name", "^Tavrel"},
                 &geometry);
    const std::string window = geometry.substr(0, geometry.find('\n'));
    display->Run({"xdotool", "mousemove", "--window", window, "505", "371", "click", "1"});
    const auto countFiles = [&] { return CountCaptures(captures); };
    // Resident memory after so many files: the first captures load the image
    // library and fill the allocator; what matters is the trend after that.
    const std::vector<long> marks = {10, 100, 250, 500, 750, 1000};
    std::vector<long> memoryAt(marks.size(), -1);
    Clock::time_point at10;
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    while (countFiles() < 1000 && Clock::now() < deadline) {
        const long done = countFiles();
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (memoryAt[i] < 0 && done >= marks[i]) {
                memoryAt[i] = tavrel::bench::ProcessStatusField(program.pid, "VmRSS:");
                if (i == 0) {
                    at10 = Clock::now();
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const long files = countFiles();
    const double perCapture =
        std::chrono::duration<double, std::milli>(Clock::now() - at10).count() /
        static_cast<double>(std::max(files - 10, 1L));
    const long after1000 = tavrel::bench::ProcessStatusField(program.pid, "VmRSS:");
    const long peak = tavrel::bench::ProcessStatusField(program.pid, "VmHWM:");
    display->Stop(program.pid);

    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("Program against a bare Qt window program, private 1920x1080 Xvfb\n");
    std::printf("start to window shown (median of %d): ours %.1f ms, bare %.1f ms, ratio %.2fx "
                "(goal <= 2)\n",
                kStarts, ours[kStarts / 2], bare[kStarts / 2],
                ours[kStarts / 2] / bare[kStarts / 2]);
    std::printf("click to file, 1920x1080 JPG: first capture after start (loads the image library) "
                "%.1f ms, second %.1f ms\n",
                captureMs[0], captureMs[1]);
    std::printf("memory at rest: ours %ld KB, bare %ld KB, difference %ld KB (goal <= 20480)\n",
                restOurs, restBare, restOurs - restBare);
    std::printf("peak memory while capturing 1920x1080: %ld KB\n", peak);
    std::printf("timed captures every 10 ms: %ld files, %.1f ms each; resident memory after", files,
                perCapture);
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        std::printf(" %ld: %ld KB,", marks[i], memoryAt[i]);
    }
    std::printf(" %ld: %ld KB; growth from 10 to %ld: %ld KB, from 100 to %ld: %ld KB\n", files,
                after1000, files, after1000 - memoryAt[0], files, after1000 - memoryAt[1]);
    std::printf("quiet 5 s: ours %.2f s CPU, %ld wake-ups; bare %.2f s CPU, %ld wake-ups\n",
                cpu / tick, wakes, cpuBare / tick, wakesBare);
    fs::remove_all(root);
    return 0;
}
