// A Wayland window filled with one colour, for tests that need something of
// known pixels on the screen: no toolkit, no decorations, so every pixel of
// the window is the colour, at any size and scale the compositor gives it.
//
//   tavrel_colour_window --app-id NAME --colour RRGGBB [--size WxH]
//
// --size is the size it asks for when the compositor leaves the choice to it
// (a floating window); 400x300 by default. It ends on SIGTERM, SIGINT or when
// the compositor closes it. Its title is the size it last drew ("WxH", in
// logical pixels), so that a test can see in sway's tree when the pixels have
// followed a resize.

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace {

// One bound wl_output and the scale it last announced, 1 until a scale event comes.
struct Output {
    wl_output* output = nullptr;
    int scale = 1;
};

// All the state of the one window, passed as user data to every listener. Sizes from toplevel
// configures wait in pending* until ApplyConfigure acks them into width and height, which are
// logical pixels.
struct Window {
    std::uint32_t colour = 0;
    int preferredWidth = 400;
    int preferredHeight = 300;

    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    std::vector<Output*> outputs;
    // Outputs the surface is on now, kept from its enter and leave events.
    std::vector<wl_output*> entered;

    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    std::vector<wl_buffer*> buffers; // attached and not yet released

    int pendingWidth = 0;
    int pendingHeight = 0;
    int width = 0;
    int height = 0;
    // The scale the last buffer was drawn at; 0 before the first draw.
    int scale = 0;
    std::uint32_t configureSerial = 0;
    // Set by the xdg_surface configure that closes a batch of toplevel configures; cleared when
    // answered.
    bool configurePending = false;
    bool configured = false;
    bool closed = false;
    bool failed = false;
};

void OnBufferRelease(void* data, wl_buffer* buffer) {
    auto* window = static_cast<Window*>(data);
    // Dropped from the list so that Destroy does not destroy it a second time.
    std::erase(window->buffers, buffer);
    wl_buffer_destroy(buffer);
}

const wl_buffer_listener kBufferListener = {OnBufferRelease};

// The scale of the densest output the window is on, so that each of its
// screen pixels gets a buffer pixel of its own.
int WantedScale(const Window& window) {
    // Starting at 1, a window on no output, or only on outputs with no scale event yet, draws at
    // scale 1; on outputs of scale 1 and 2 it gives 2.
    int scale = 1;
    for (const Output* output : window.outputs) {
        if (std::find(window.entered.begin(), window.entered.end(), output->output) !=
            window.entered.end()) {
            scale = std::max(scale, output->scale);
        }
    }
    return scale;
}

void Draw(Window& window) {
    const int scale = WantedScale(window);
    // A 400x300 window at scale 2 needs an 800x600 buffer: stride 3200 bytes, 1,920,000 bytes in
    // all.
    const int width = window.width * scale;
    const int height = window.height * scale;
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    // An anonymous in-memory file whose descriptor the compositor can map.
    const int fd = ::memfd_create("tavrel-colour-window", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        std::fprintf(stderr, "colour window: no shared memory: %s\n", std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        window.failed = true;
        return;
    }
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        std::fprintf(stderr, "colour window: cannot map: %s\n", std::strerror(errno));
        ::close(fd);
        window.failed = true;
        return;
    }
    // XRGB8888 takes one 32-bit word per pixel, so size / 4 words fill the whole buffer.
    std::fill_n(static_cast<std::uint32_t*>(memory), size / 4, window.colour);
    ::munmap(memory, size);
    // The pixels live in the memfd; once the buffer exists, the mapping, pool and descriptor can
    // all go.
    wl_shm_pool* pool = wl_shm_create_pool(window.shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    wl_buffer_add_listener(buffer, &kBufferListener, &window);
    window.buffers.push_back(buffer);

    // The title is the logical size, not the buffer size, so it matches what the test asked for.
    const std::string title = std::to_string(window.width) + "x" + std::to_string(window.height);
    xdg_toplevel_set_title(window.toplevel, title.c_str());
    // The buffer's size is the logical size times this scale, so it always divides evenly.
    wl_surface_set_buffer_scale(window.surface, scale);
    wl_surface_attach(window.surface, buffer, 0, 0);
    // Damage in buffer coordinates, covering every pixel of it.
    wl_surface_damage_buffer(window.surface, 0, 0, width, height);
    wl_surface_commit(window.surface);
    // Kept so that enter, leave and output changes redraw only when the wanted scale differs.
    window.scale = scale;
}

void OnSurfaceEnter(void* data, wl_surface*, wl_output* output) {
    auto* window = static_cast<Window*>(data);
    window->entered.push_back(output);
    // Before the first configure there is no size; that configure will draw.
    if (window->configured && WantedScale(*window) != window->scale) {
        Draw(*window);
    }
}

void OnSurfaceLeave(void* data, wl_surface*, wl_output* output) {
    auto* window = static_cast<Window*>(data);
    std::erase(window->entered, output);
    if (window->configured && WantedScale(*window) != window->scale) {
        Draw(*window);
    }
}

// wayland 1.22 added two events of the surface; bound at version 4 they never
// come, but the listener of a newer library has room for them.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
void OnPreferredBufferScale(void*, wl_surface*, std::int32_t) {}
void OnPreferredBufferTransform(void*, wl_surface*, std::uint32_t) {}
const wl_surface_listener kSurfaceListener = {OnSurfaceEnter, OnSurfaceLeave,
                                              OnPreferredBufferScale, OnPreferredBufferTransform};
#else
const wl_surface_listener kSurfaceListener = {OnSurfaceEnter, OnSurfaceLeave};
#endif

void OnXdgSurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial) {
    auto* window = static_cast<Window*>(data);
    // Only the newest serial is kept; ApplyConfigure acks just that one.
    window->configureSerial = serial;
    window->configurePending = true;
}

// Answers only the newest of the configures that came together: a buffer
// committed for an older one would tell sway that a floating window chose
// that older size, and sway would keep it.
void ApplyConfigure(Window& window) {
    if (!window.configurePending) {
        return;
    }
    window.configurePending = false;
    xdg_surface_ack_configure(window.xdgSurface, window.configureSerial);
    // A size of 0 leaves the choice to the client, which then takes its preferred size.
    window.width = window.pendingWidth > 0 ? window.pendingWidth : window.preferredWidth;
    window.height = window.pendingHeight > 0 ? window.pendingHeight : window.preferredHeight;
    window.configured = true;
    // Every configure gets a commit, or the compositor waits for one before
    // it applies the new state.
    Draw(window);
}

const xdg_surface_listener kXdgSurfaceListener = {OnXdgSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                         wl_array*) {
    auto* window = static_cast<Window*>(data);
    // Held until the xdg_surface configure that ends the batch.
    window->pendingWidth = width;
    window->pendingHeight = height;
}

void OnToplevelClose(void* data, xdg_toplevel*) {
    static_cast<Window*>(data)->closed = true;
}

// xdg_wm_base is bound at version 1, so neither event comes, but the listener needs every slot.
void OnToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose,
                                                 OnToplevelBounds, OnToplevelCapabilities};

void OnPing(void*, xdg_wm_base* base, std::uint32_t serial) {
    // Unanswered pings can make the compositor treat the client as unresponsive.
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener = {OnPing};

void OnOutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, const char*, const char*, std::int32_t) {}
void OnOutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}

void OnOutputDone(void* data, wl_output*) {
    auto* window = static_cast<Window*>(data);
    if (window->configured && WantedScale(*window) != window->scale) {
        Draw(*window);
    }
}

// Only stored: the redraw waits for done, which ends the output's batch of events. Non-positive
// factors count as 1.
void OnOutputScale(void* data, wl_output* output, std::int32_t factor) {
    auto* window = static_cast<Window*>(data);
    for (Output* o : window->outputs) {
        if (o->output == output) {
            o->scale = std::max(1, factor);
        }
    }
}

void OnOutputName(void*, wl_output*, const char*) {}

// Name and description share one no-op; bound at version 2, neither comes.
const wl_output_listener kOutputListener = {OnOutputGeometry, OnOutputMode, OnOutputDone,
                                            OnOutputScale,    OnOutputName, OnOutputName};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto* window = static_cast<Window*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // Version 4 is enough for enter and leave, set_buffer_scale and damage_buffer.
        window->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        window->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        window->wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(window->wmBase, &kWmBaseListener, window);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        // Freed in Destroy.
        auto* output = new Output;
        output->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(output->output, &kOutputListener, window);
        window->outputs.push_back(output);
    }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

bool ParseArguments(int argc, char** argv, Window& window, std::string& appId) {
    bool haveColour = false;
    // Options come in pairs; an option left without its value ends the loop and fails the argc
    // check below.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--app-id") {
            appId = value;
        } else if (option == "--colour") {
            unsigned rgb = 0;
            char end = 0;
            // Six characters and exactly one conversion; %c catches anything after the hex digits.
            // "ff8000" gives rgb 0xff8000.
            if (std::strlen(value) != 6 || std::sscanf(value, "%6x%c", &rgb, &end) != 1) {
                return false;
            }
            // The top byte is set, though XRGB8888 ignores it.
            window.colour = 0xff000000u | rgb;
            haveColour = true;
        } else if (option == "--size") {
            char end = 0;
            // "400x300" converts 2 fields; "400x300px" converts 3 and is refused.
            if (std::sscanf(value, "%dx%d%c", &window.preferredWidth, &window.preferredHeight,
                            &end) != 2 ||
                window.preferredWidth <= 0 || window.preferredHeight <= 0) {
                return false;
            }
        } else {
            return false;
        }
    }
    // An odd argc means every option had its value.
    return argc % 2 == 1 && haveColour && !appId.empty();
}

int SignalFd() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocked, the signals wait in the signalfd for Run's poll instead of ending the process at
    // once.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    return ::signalfd(-1, &signals, SFD_CLOEXEC);
}

// Dispatches events until the window is closed or a signal arrives.
void Run(Window& window, int signals) {
    const int fd = wl_display_get_fd(window.display);
    while (true) {
        // Events already queued run before any wait.
        if (wl_display_dispatch_pending(window.display) < 0) {
            return;
        }
        // After dispatching, so a batch of configures gets one answer, the newest.
        ApplyConfigure(window);
        if (window.closed || window.failed) {
            return;
        }
        // Nonzero means events were queued meanwhile; the loop dispatches them before reading.
        if (wl_display_prepare_read(window.display) != 0) {
            continue;
        }
        // EAGAIN only means the socket is full; the rest goes out on a later flush.
        if (wl_display_flush(window.display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(window.display);
            return;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {signals, POLLIN, 0}};
        // A negative signals descriptor, when signalfd failed, is ignored by poll.
        if (::poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(window.display);
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            if (wl_display_read_events(window.display) < 0) {
                return;
            }
        } else {
            // Each prepare_read must end in a read or a cancel.
            wl_display_cancel_read(window.display);
        }
        // A pending signal ends the loop; it is never read.
        if ((fds[0].revents & (POLLERR | POLLHUP)) != 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
    }
}

void Destroy(Window& window) {
    // Buffers the compositor has not released yet.
    for (wl_buffer* buffer : window.buffers) {
        wl_buffer_destroy(buffer);
    }
    if (window.toplevel != nullptr) {
        xdg_toplevel_destroy(window.toplevel);
    }
    if (window.xdgSurface != nullptr) {
        xdg_surface_destroy(window.xdgSurface);
    }
    if (window.surface != nullptr) {
        wl_surface_destroy(window.surface);
    }
    // Each Output was allocated in OnGlobal.
    for (Output* output : window.outputs) {
        wl_output_destroy(output->output);
        delete output;
    }
    if (window.wmBase != nullptr) {
        xdg_wm_base_destroy(window.wmBase);
    }
    if (window.shm != nullptr) {
        wl_shm_destroy(window.shm);
    }
    if (window.compositor != nullptr) {
        wl_compositor_destroy(window.compositor);
    }
}

} // namespace

// Exit status 2 for bad arguments, 1 for failure, 0 otherwise.
int main(int argc, char** argv) {
    Window window;
    std::string appId;
    if (!ParseArguments(argc, argv, window, appId)) {
        std::fprintf(stderr, "usage: %s --app-id NAME --colour RRGGBB [--size WxH]\n",
                     argc > 0 ? argv[0] : "tavrel_colour_window");
        return 2;
    }
    const int signals = SignalFd();
    window.display = wl_display_connect(nullptr);
    if (window.display == nullptr) {
        std::fprintf(stderr, "colour window: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(window.display);
    wl_registry_add_listener(registry, &kRegistryListener, &window);
    // The roundtrip makes the registry announce its globals before the checks below.
    wl_display_roundtrip(window.display);
    int status = 0;
    if (window.compositor == nullptr || window.shm == nullptr || window.wmBase == nullptr) {
        std::fprintf(stderr, "colour window: the compositor lacks xdg-shell or shm\n");
        status = 1;
    } else {
        window.surface = wl_compositor_create_surface(window.compositor);
        wl_surface_add_listener(window.surface, &kSurfaceListener, &window);
        window.xdgSurface = xdg_wm_base_get_xdg_surface(window.wmBase, window.surface);
        xdg_surface_add_listener(window.xdgSurface, &kXdgSurfaceListener, &window);
        window.toplevel = xdg_surface_get_toplevel(window.xdgSurface);
        xdg_toplevel_add_listener(window.toplevel, &kToplevelListener, &window);
        xdg_toplevel_set_app_id(window.toplevel, appId.c_str());
        // The first commit has no buffer: it asks for the first configure, which the loop answers
        // with a drawing.
        wl_surface_commit(window.surface);
        Run(window, signals);
        status = window.failed ? 1 : 0;
    }
    Destroy(window);
    wl_registry_destroy(registry);
    // Flushes the destroy requests before the connection closes.
    wl_display_flush(window.display);
    wl_display_disconnect(window.display);
    if (signals >= 0) {
        ::close(signals);
    }
    return status;
}
