// How much a full-screen GrabScreenThen costs over the X requests underneath it:
// a bare MIT-SHM GetImage loop on one reused segment, and plain GetImage.
// All run on the same private Xvfb. GrabScreenThen and the bare loop alternate
// grab by grab, each going first half of the time, so that drift of the
// machine and cache warmth fall on both alike.

#include "capture/grab.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/xcb_handles.h"
#include "tests/support/test_display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>
#include <xcb/shm.h>

using tavrel::platform::x11::ConnectionPtr;
using tavrel::platform::x11::RequestSucceeded;
using tavrel::platform::x11::WaitReply;

namespace {

// Full-HD root; BareShm sizes its segment at 1920 × 1080 × 4 = 8,294,400 bytes, four bytes per
// pixel.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Each pair is one timed GrabScreenThen and one timed bare grab. With the plain phase, the bare
// samples come to kPairs + kPlainGrabs = 1100.
constexpr int kPairs = 1000;
constexpr int kPlainGrabs = 100;
// Untimed rounds of all three grabs before any sample is kept.
constexpr int kWarmUp = 20;

using Clock = std::chrono::steady_clock;

// Takes the vector by value, so the caller's order is kept. For an even count it returns the upper
// middle, e.g. index 500 of 1000. Every caller passes a filled vector.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall time of one call in milliseconds, read from the monotonic steady_clock.
template <class F> double TimeMs(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Deleter for the unique_ptr holding the local mapping.
struct ShmUnmap {
    void operator()(void* address) const { ::shmdt(address); }
};

// One segment for the whole run, as a careful hand-written grabber keeps it.
class BareShm {
  public:
    // Any failure leaves attached_ false, which main sees through ok(). IPC_RMID right after the
    // attach lets the segment vanish once both this process and the server have detached.
    explicit BareShm(xcb_connection_t* c) : c_(c) {
        const std::size_t size = static_cast<std::size_t>(kWidth) * kHeight * 4;
        const int id = ::shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0) {
            return;
        }
        void* address = ::shmat(id, nullptr, 0);
        // shmat signals failure with (void*)-1, not null.
        if (address != reinterpret_cast<void*>(-1)) {
            memory_.reset(address);
            seg_ = xcb_generate_id(c_);
            // True only when the server accepted the attach, checked with a round trip.
            attached_ = RequestSucceeded(
                c_, xcb_shm_attach_checked(c_, seg_, static_cast<std::uint32_t>(id), 0));
        }
        ::shmctl(id, IPC_RMID, nullptr);
    }
    // Detaches on the server side; the local mapping goes afterwards, when memory_ is destroyed
    // after this body.
    ~BareShm() {
        if (attached_) {
            RequestSucceeded(c_, xcb_shm_detach_checked(c_, seg_));
        }
    }
    BareShm(const BareShm&) = delete;
    BareShm& operator=(const BareShm&) = delete;

    bool ok() const { return attached_; }
    // The pixels land in the shared segment at offset 0 and are never read; only the arrival of a
    // reply counts. The ~0u mask asks for all planes.
    bool Grab(xcb_window_t root) {
        return WaitReply(xcb_shm_get_image_reply, c_,
                         xcb_shm_get_image(c_, root, 0, 0, kWidth, kHeight, ~0u,
                                           XCB_IMAGE_FORMAT_Z_PIXMAP, seg_, 0)) != nullptr;
    }

  private:
    xcb_connection_t* c_;
    std::unique_ptr<void, ShmUnmap> memory_;
    xcb_shm_seg_t seg_ = 0;
    bool attached_ = false;
};

} // namespace

int main() {
    auto server =
        tavrel::test::TestDisplay::Start({.width = kWidth, .height = kHeight, .depth = 24});
    if (!server) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    // A connection of its own for the bare and plain loops, apart from the one ConnectDisplay
    // opens.
    ConnectionPtr connection(xcb_connect(server->name().c_str(), nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return 1;
    }
    xcb_connection_t* c = connection.get();
    // Root window of the first screen, which the bare and plain grabs read.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    BareShm bare(c);
    auto display = tavrel::platform::ConnectDisplay(server->name());
    if (!bare.ok() || !display) {
        std::fprintf(stderr, "no MIT-SHM or no display\n");
        return 1;
    }

    // The first grab of a process fills fresh memory: shown on its own.
    // The X11 display answers before the grab returns.
    bool ok = false;
    // Timed before the warm-up, so it includes the first-grab costs that the later samples no
    // longer carry.
    const double firstMs = TimeMs([&] {
        tavrel::capture::GrabScreenThen(*display, [&](auto picture) { ok = !picture->empty(); });
    });
    // Each grab ANDs its success into ok, so a single failure anywhere fails the whole run after
    // timing.
    auto grabScreen = [&] {
        bool grabbed = false;
        tavrel::capture::GrabScreenThen(*display,
                                        [&](auto picture) { grabbed = !picture->empty(); });
        ok = grabbed && ok;
    };
    auto grabBare = [&] { ok = bare.Grab(root) && ok; };
    // Plain GetImage, with the pixels carried in the reply over the socket instead of shared
    // memory.
    auto grabPlain = [&] {
        ok = WaitReply(xcb_get_image_reply, c,
                       xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, kWidth, kHeight,
                                     ~0u)) != nullptr &&
             ok;
    };
    for (int i = 0; i < kWarmUp; ++i) {
        grabScreen();
        grabBare();
        grabPlain();
    }

    std::vector<double> screenMs, bareMs, pairRatios, plainMs;
    for (int i = 0; i < kPairs; ++i) {
        double s = 0, b = 0;
        // On even pairs the bare grab goes first, on odd pairs GrabScreenThen, so each order gets
        // half the pairs.
        if (i % 2 == 0) {
            b = TimeMs(grabBare);
            s = TimeMs(grabScreen);
        } else {
            s = TimeMs(grabScreen);
            b = TimeMs(grabBare);
        }
        screenMs.push_back(s);
        bareMs.push_back(b);
        // A ratio within one pair cancels a slow moment that falls on both of its grabs.
        pairRatios.push_back(s / b);
    }
    // Plain and bare grabs alternate here too, and these bare samples join bareMs, so the bare
    // median spans both phases.
    for (int i = 0; i < kPlainGrabs; ++i) {
        plainMs.push_back(TimeMs(grabPlain));
        bareMs.push_back(TimeMs(grabBare));
    }
    // Success is checked only once all timing is done, so no check sits inside a timed call.
    if (!ok) {
        std::fprintf(stderr, "a grab failed\n");
        return 1;
    }

    const double bareMedian = Median(bareMs);
    const double screenMedian = Median(screenMs);
    const double plainMedian = Median(plainMs);
    std::printf("%dx%d root grab on Xvfb, medians\n", kWidth, kHeight);
    std::printf("  bare shm_get_image loop   %7.3f ms   1.00\n", bareMedian);
    std::printf(
        "  GrabScreenThen            %7.3f ms   %.2f x bare (median of paired ratios %.2f)\n",
        screenMedian, screenMedian / bareMedian, Median(pairRatios));
    std::printf("  plain get_image loop      %7.3f ms   %.2f x bare\n", plainMedian,
                plainMedian / bareMedian);
    // E.g. a first grab of 30 ms against a median of 6 ms prints 5.0 x.
    std::printf("  first GrabScreenThen of the process: %.1f ms, %.1f x a later one\n", firstMs,
                firstMs / screenMedian);
    return 0;
}
