// From a capture key to the finished file under sway, measured from outside
// as a user's keyboard sends keys: a private headless sway (one 1920x1080
// output, two windows of one colour and the program's own window on it),
// keys typed with wtype, files seen by inotify. Three contenders in the same
// run, taking turns tap by tap:
//   program  tavrel-screenshot in its own folder, standard capture to JPG at
//            quality 80, no resizing; F12, bound by the program itself;
//   floor    sway_key_floor: a binding event, one screencopy into a kept
//            buffer, libjpeg-turbo, a hidden file renamed into place; F9;
//   grim     F8 bound in sway to run grim, as a user of grim binds it. Debian's
//            grim is built without JPEG, so its picture goes to cjpeg
//            (libjpeg-turbo-progs) at quality 80: "grim -t ppm - | cjpeg".
// Each is timed from wtype's start to the file being complete (renamed into
// place, or closed by grim), so wtype's start is in every figure alike.
// Prints median, 95th percentile and fastest side by side, the program's
// ratios to the others and its distance from the floor.
//
//   sway_key_file_bench [--rounds N] [--gap MS] [--program PATH] [--samples]
//
// --program measures another build of the program (with this build's files
// beside it); --samples prints every tap's time in order.

#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/support/headless_sway.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tavrel::test::HeadlessSway;

// sway runs as this user, and so does what it starts: grim's folder is its.
constexpr uid_t kSwayUid = 65534;
// Between taps: far longer than any capture, so no tap runs into the last.
auto gBetweenTaps = std::chrono::milliseconds(300);
// From the window being up to the first key.
constexpr auto kSettle = std::chrono::seconds(1);
constexpr auto kFileLimit = std::chrono::seconds(5);

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Files that get complete under their name in a folder: renamed into place
// or closed after writing. Names starting with a dot are files being written.
class FileWatch {
  public:
    explicit FileWatch(const fs::path& folder) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileWatch() { ::close(fd_); }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // The moment the next complete file was seen, or nothing before the limit.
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
    void Drain() {
        while (Next(std::chrono::milliseconds(0))) {
        }
    }

  private:
    int fd_;
    int queued_ = 0;
    Clock::time_point seen_;
};

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) {
        return NAN;
    }
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

// Files in the folder that are no whole JPEG (start and end markers): a
// contender that wrote less would look faster than it is.
int BrokenJpegs(const fs::path& folder) {
    int broken = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().front() == '.') {
            continue;
        }
        std::string bytes(entry.file_size(), '\0');
        std::ifstream in(entry.path(), std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const bool whole = bytes.size() > 4 && bytes.compare(0, 2, "\xff\xd8") == 0 &&
                           bytes.compare(bytes.size() - 2, 2, "\xff\xd9") == 0;
        broken += whole ? 0 : 1;
    }
    return broken;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Contender {
    Contender(const char* n, const char* k, fs::path f) : name(n), key(k), folder(std::move(f)) {}
    const char* name;
    const char* key; // as wtype and sway name it
    fs::path folder;
    std::unique_ptr<FileWatch> files;
    std::vector<double> taps;
    std::optional<double> first; // the first tap after a resident process started
    int missed = 0;
};

class Bench {
  public:
    Bench(const fs::path& root, fs::path program) : root_(root), program_(std::move(program)) {
        sway_ = HeadlessSway::Start({.outputs = {HeadlessSway::Output{}}});
        if (!sway_) {
            return;
        }
        // Something on the screen besides the background: two tiled windows.
        ready_ = sway_->ShowColourWindow("bench-left", "c04030") > 0 &&
                 sway_->ShowColourWindow("bench-right", "30a060") > 0;
    }
    bool ready() const { return ready_; }

    // Starts the program with standard captures going to folder; its process
    // id once its window is up, -1 otherwise.
    pid_t StartProgram(const fs::path& folder) {
        tavrel::capture::Settings settings;
        settings.outputDir = folder.string();
        settings.format = "JPG";
        settings.jpegQuality = "80";
        settings.resizeStandard = tavrel::capture::kClear;
        settings.beep = tavrel::capture::kClear;
        settings.language = "Portugues";
        if (!tavrel::persist::SaveConfigFile(programFolder() / "config.ini", settings).ok()) {
            return -1;
        }
        const fs::path home = programFolder() / "home";
        const pid_t pid =
            sway_->Spawn({(programFolder() / "tavrel-screenshot").string()},
                         {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string()});
        if (pid > 0 && !sway_->WaitForWindow("tavrel-screenshot", 20000)) {
            sway_->Stop(pid);
            return -1;
        }
        return pid;
    }
    pid_t StartFloor(const fs::path& folder, const char* key) {
        const fs::path ready = folder / ".floor-ready";
        fs::remove(ready);
        const pid_t pid = sway_->Spawn({SWAY_KEY_FLOOR, folder.string(), key});
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!fs::exists(ready)) {
            if (Clock::now() > deadline) {
                sway_->Stop(pid);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pid;
    }
    // grim started by sway, as a user binds it: it runs as sway's user.
    bool BindGrim(const fs::path& folder, const char* key) {
        return ::chown(folder.c_str(), kSwayUid, kSwayUid) == 0 &&
               sway_->Command(std::string("bindsym --no-repeat ") + key +
                              " exec grim -t ppm - | cjpeg -quality 80 -outfile " +
                              (folder / "grim.jpg").string());
    }
    void Stop(pid_t pid) { sway_->Stop(pid); }

    // A tap: from wtype's start to the file, or nothing.
    std::optional<double> Tap(Contender& who) {
        who.files->Drain();
        const auto started = Clock::now();
        const pid_t wtype = sway_->Spawn({"wtype", "-k", who.key});
        if (wtype < 0) {
            return std::nullopt;
        }
        const auto seen = who.files->Next(kFileLimit);
        ::waitpid(wtype, nullptr, 0);
        sway_->Forget(wtype);
        std::this_thread::sleep_for(gBetweenTaps);
        if (!seen) {
            return std::nullopt;
        }
        return Ms(*seen - started);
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

  private:
    fs::path root_;
    fs::path program_;
    std::unique_ptr<HeadlessSway> sway_;
    bool ready_ = false;
};

void PrintRow(const char* what, double ours, double floor, double grim) {
    std::printf("  %-18s %8.1f ms %8.1f ms %8.1f ms %7.2fx %7.2fx %+8.1f ms\n", what, ours, floor,
                grim, ours / floor, ours / grim, ours - floor);
}

int Measure(Bench& bench, const fs::path& root, int rounds, bool showSamples) {
    std::array<Contender, 3> who{Contender("program", "F12", root / "ours"),
                                 Contender("floor", "F9", root / "floor"),
                                 Contender("grim", "F8", root / "grim")};
    for (Contender& c : who) {
        fs::create_directories(c.folder);
        c.files = std::make_unique<FileWatch>(c.folder);
    }
    Contender& ours = who[0];
    Contender& floor = who[1];
    Contender& grim = who[2];
    const pid_t program = bench.StartProgram(ours.folder);
    const pid_t floorPid = bench.StartFloor(floor.folder, floor.key);
    if (program < 0 || floorPid < 0 || !bench.BindGrim(grim.folder, grim.key)) {
        std::fprintf(stderr, "sway_key_file_bench: a contender did not start\n");
        if (program > 0) {
            bench.Stop(program);
        }
        if (floorPid > 0) {
            bench.Stop(floorPid);
        }
        return 1;
    }
    std::this_thread::sleep_for(kSettle);
    // The first capture of a resident process is measured apart.
    for (Contender* c : {&ours, &floor}) {
        if (const auto ms = bench.Tap(*c)) {
            c->first = *ms;
        } else {
            ++c->missed;
        }
    }
    // Every order of the three in turn, so that none always follows another.
    constexpr std::array<std::array<int, 3>, 6> kOrders{
        {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
    for (int r = 0; r < rounds; ++r) {
        for (const int i : kOrders[static_cast<std::size_t>(r) % kOrders.size()]) {
            if (const auto ms = bench.Tap(who[static_cast<std::size_t>(i)])) {
                who[static_cast<std::size_t>(i)].taps.push_back(*ms);
            } else {
                ++who[static_cast<std::size_t>(i)].missed;
            }
        }
    }
    bench.Stop(program);
    bench.Stop(floorPid);

    const bool missed = ours.missed + floor.missed + grim.missed > 0;
    std::printf("1920x1080 JPG q80, %d rounds, load average %s%s\n", rounds, LoadAverage().c_str(),
                missed ? " (SOME TAPS GAVE NO FILE)" : "");
    std::printf("  %-18s %11s %11s %11s %8s %8s %11s\n", "", "program", "floor", "grim", "p/floor",
                "p/grim", "p - floor");
    PrintRow("median", Quantile(ours.taps, 0.5), Quantile(floor.taps, 0.5),
             Quantile(grim.taps, 0.5));
    PrintRow("95th percentile", Quantile(ours.taps, 0.95), Quantile(floor.taps, 0.95),
             Quantile(grim.taps, 0.95));
    PrintRow("fastest", Quantile(ours.taps, 0.0), Quantile(floor.taps, 0.0),
             Quantile(grim.taps, 0.0));
    std::printf("  %-18s %8.1f ms %8.1f ms\n", "first after start", ours.first.value_or(NAN),
                floor.first.value_or(NAN));
    if (missed) {
        std::printf("  no file: program %d, floor %d, grim %d\n", ours.missed, floor.missed,
                    grim.missed);
    }
    const int broken =
        BrokenJpegs(ours.folder) + BrokenJpegs(floor.folder) + BrokenJpegs(grim.folder);
    if (broken > 0) {
        std::printf("  %d FILE(S) ARE NO WHOLE JPEG\n", broken);
    }
    if (showSamples) {
        for (const Contender& c : who) {
            std::printf("  %s taps in order:", c.name);
            for (const double ms : c.taps) {
                std::printf(" %.1f", ms);
            }
            std::printf("\n");
        }
    }
    return missed || broken > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = 24;
    bool showSamples = false;
    fs::path program;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--gap" && i + 1 < argc) {
            gBetweenTaps = std::chrono::milliseconds(std::max(30, std::atoi(argv[++i])));
        } else if (arg == "--samples") {
            showSamples = true;
        } else if (arg == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else {
            std::fprintf(stderr, "usage: sway_key_file_bench [--rounds N] [--gap MS] "
                                 "[--program PATH] [--samples]\n");
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "tavrel-sway-key-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const fs::path root = pattern;
    // grim, run by sway as another user, writes in a folder inside.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    std::printf("wtype start to complete file under headless sway (pixman); taps %lld ms apart; "
                "first key %lld s after the program's window is up; load average %s\n",
                static_cast<long long>(gBetweenTaps.count()),
                static_cast<long long>(kSettle.count()), LoadAverage().c_str());
    int status = 1;
    {
        Bench bench(root, program);
        if (bench.ready()) {
            status = Measure(bench, root, rounds, showSamples);
        } else {
            std::fprintf(stderr, "sway_key_file_bench: no headless sway with windows\n");
        }
    }
    fs::remove_all(root);
    return status;
}
