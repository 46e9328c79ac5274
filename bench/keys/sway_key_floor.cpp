// The floor a capture key can reach under sway on this machine: a bare
// program that binds one key in sway to a command that does nothing, hears
// each use of it as a binding event on sway's IPC, grabs the first output
// through wlr-screencopy into a shared-memory buffer it keeps, encodes it
// with libjpeg-turbo (quality 80, 4:2:0) into a buffer it keeps, writes a
// hidden file and renames it into place. No toolkit, no JSON parser, no
// durability.
//
//   sway_key_floor FOLDER KEY   (KEY as sway names it: F9)
//
// Needs WAYLAND_DISPLAY and SWAYSOCK. Writes FOLDER/.floor-ready once the
// key is bound; unbinds it on SIGTERM or SIGINT.

#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace {

// Quality handed to tjCompress2 for every capture.
constexpr int kQuality = 80;
// Set only by OnStop. volatile sig_atomic_t makes the handler's store visible to the main loop,
// which tests it before each Receive.
volatile std::sig_atomic_t gStop = 0;

// Only sets the flag. The interrupted blocking read then returns, and main ends its loop, unbinds
// the key and cleans up.
void OnStop(int) {
    gStop = 1;
}

// Retries a write interrupted by a signal. Any other error, or a write of zero bytes, gives false.
bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// False on a signal too: the caller then ends.
bool ReadAll(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        // Zero means sway closed the socket. An EINTR error is not retried, so SIGTERM during a
        // blocked read ends the event loop. Short reads just continue with the rest.
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// sway's IPC in i3's framing: "i3-ipc", payload length, type, payload.
class Ipc {
  public:
    // The path must fit in sun_path together with its terminating zero. A null path, such as an
    // unset SWAYSOCK, or one too long leaves connected_ false. The descriptor is still owned and
    // closed by the destructor.
    explicit Ipc(const char* path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) {
            return;
        }
        std::strcpy(address.sun_path, path);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address),
                                           sizeof address) == 0;
    }
    ~Ipc() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Ipc(const Ipc&) = delete;
    Ipc& operator=(const Ipc&) = delete;

    bool connected() const { return connected_; }
    // Header is the 6-byte magic, then length and type as 32-bit values in host byte order. For
    // example, ["binding"] is sent with length 11 and type 2.
    bool Send(std::uint32_t type, const std::string& payload) {
        char header[14];
        std::memcpy(header, "i3-ipc", 6);
        const auto length = static_cast<std::uint32_t>(payload.size());
        std::memcpy(header + 6, &length, 4);
        std::memcpy(header + 10, &type, 4);
        return WriteAll(fd_, header, sizeof header) &&
               WriteAll(fd_, payload.data(), payload.size());
    }
    // The next message, its type in *type; nothing when the connection broke
    // or a signal came.
    bool Receive(std::uint32_t* type, std::string* payload) {
        // A header without the magic is treated as a broken stream. The payload is resized to
        // exactly the announced length, so a zero length yields an empty string.
        char header[14];
        if (!ReadAll(fd_, header, sizeof header) || std::memcmp(header, "i3-ipc", 6) != 0) {
            return false;
        }
        std::uint32_t length = 0;
        std::memcpy(&length, header + 6, 4);
        std::memcpy(type, header + 10, 4);
        payload->resize(length);
        return ReadAll(fd_, payload->data(), length);
    }
    // Sends and reads the answer; events are not subscribed on this one.
    bool Ask(std::uint32_t type, const std::string& payload) {
        std::uint32_t answerType = 0;
        std::string answer;
        return Send(type, payload) && Receive(&answerType, &answer) &&
               answer.find("false") == std::string::npos;
    }

  private:
    // May be -1 when socket() failed; connected_ is then false.
    int fd_;
    bool connected_ = false;
};

// Message types of i3's IPC: 0 runs a command, 2 subscribes to events.
constexpr std::uint32_t kCommand = 0;
constexpr std::uint32_t kSubscribe = 2;

// The one buffer every grab copies into, made at the first grab.
struct Screen {
    // Globals bound by Global from the registry; main needs all three before binding the key.
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* manager = nullptr;
    wl_output* output = nullptr;
    // Backing file of the kept buffer, made by MakeBuffer and mapped at memory.
    int fd = -1;
    // MAP_FAILED marks "not mapped", so the destructor only unmaps a real mapping.
    void* memory = MAP_FAILED;
    std::size_t size = 0;
    wl_buffer* buffer = nullptr;
    // Parameters of the first buffer the compositor described. Later frames must match them
    // exactly.
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    // The frame being copied.
    zwlr_screencopy_frame_v1* frame = nullptr;
    // Copy may be reached from FrameBuffer and from FrameBufferDone in the same frame; this keeps
    // it to one copy request.
    bool copyAsked = false;
    bool yInvert = false;
    // Set by FrameReady or FrameFailed, or by Copy when there is no buffer; Grab dispatches until
    // it is true.
    bool done = false;
    bool failed = false;

    // Releases in reverse order of creation. main destroys buffer itself and nulls it, so this
    // destructor then skips it.
    ~Screen() {
        if (buffer != nullptr) {
            wl_buffer_destroy(buffer);
        }
        if (memory != MAP_FAILED) {
            ::munmap(memory, size);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // First call: a memfd of stride * height bytes, mapped here and shared through a pool.
    // 1920x1080 at stride 7680 gives 8,294,400 bytes. The pool is destroyed at once; the buffer
    // made from it stays valid. Later calls succeed only when every parameter matches.
    bool MakeBuffer(std::uint32_t f, int w, int h, int s) {
        if (buffer != nullptr && f == format && w == width && h == height && s == stride) {
            return true;
        }
        if (buffer != nullptr || w <= 0 || h <= 0) {
            return false; // the output changed: the floor does not follow
        }
        format = f;
        width = w;
        height = h;
        stride = s;
        size = static_cast<std::size_t>(s) * static_cast<std::size_t>(h);
        fd = ::memfd_create("sway-key-floor", MFD_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            return false;
        }
        memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
        buffer = wl_shm_pool_create_buffer(pool, 0, w, h, s, f);
        wl_shm_pool_destroy(pool);
        return true;
    }

    // With no buffer to copy into, the frame is ended as failed without asking the compositor.
    // Otherwise the copy request is sent, and FrameReady or FrameFailed follow.
    void Copy() {
        if (copyAsked) {
            return;
        }
        copyAsked = true;
        if (buffer == nullptr) {
            failed = done = true;
            return;
        }
        zwlr_screencopy_frame_v1_copy(frame, buffer);
    }
};

// Describes one shared-memory buffer the frame accepts. A failed MakeBuffer only sets failed; Grab
// returns false once done. Frames before version 3 send no buffer_done, so the copy is asked right
// here. From version 3 the copy waits for FrameBufferDone.
void FrameBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format,
                 std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    auto* screen = static_cast<Screen*>(data);
    if (!screen->MakeBuffer(format, static_cast<int>(width), static_cast<int>(height),
                            static_cast<int>(stride))) {
        screen->failed = true;
    }
    if (zwlr_screencopy_frame_v1_get_version(frame) < 3) {
        screen->Copy();
    }
}
// Y_INVERT means rows arrive bottom-up; main then passes TJFLAG_BOTTOMUP.
void FrameFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Screen*>(data)->yInvert = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}
// The timestamp is not used: the bench times the file, not the frame.
void FrameReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) {
    static_cast<Screen*>(data)->done = true;
}
void FrameFailed(void* data, zwlr_screencopy_frame_v1*) {
    auto* screen = static_cast<Screen*>(data);
    screen->failed = screen->done = true;
}
// Damage and dmabuf offers need no handling: the copy always uses the shared-memory buffer.
void FrameDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}
void FrameDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
// Version 3 end of buffer offers: the copy may start now.
void FrameBufferDone(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Screen*>(data)->Copy();
}
// Handlers in the order the protocol numbers its events.
const zwlr_screencopy_frame_v1_listener kFrameListener{
    FrameBuffer, FrameFlags, FrameReady, FrameFailed, FrameDamage, FrameDmabuf, FrameBufferDone};

// Binds the first announced global of each kind, so a second output is ignored. The manager
// version is capped at 3, the newest whose events kFrameListener handles.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto* screen = static_cast<Screen*>(data);
    const std::string_view kind = interface;
    if (kind == wl_shm_interface.name && screen->shm == nullptr) {
        screen->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (kind == zwlr_screencopy_manager_v1_interface.name && screen->manager == nullptr) {
        screen->manager = static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface, std::min(version, 3U)));
    } else if (kind == wl_output_interface.name && screen->output == nullptr) {
        screen->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    }
}
// A removed global is not followed: a later Grab simply fails.
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

// Screencopy frames serve one capture, so each key press asks for a new one. The 0 leaves the
// cursor out. Dispatching blocks until the frame ends, and a dispatch error counts as failure. The
// frame is destroyed in every case.
bool Grab(wl_display* display, Screen& screen) {
    screen.copyAsked = screen.done = screen.failed = false;
    screen.frame = zwlr_screencopy_manager_v1_capture_output(screen.manager, 0, screen.output);
    zwlr_screencopy_frame_v1_add_listener(screen.frame, &kFrameListener, &screen);
    while (!screen.done) {
        if (wl_display_dispatch(display) < 0) {
            screen.failed = true;
            break;
        }
    }
    zwlr_screencopy_frame_v1_destroy(screen.frame);
    screen.frame = nullptr;
    return !screen.failed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sway_key_floor FOLDER KEY\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string key = argv[2];
    // The same handler serves SIGTERM and SIGINT.
    struct sigaction stop {};
    stop.sa_handler = OnStop; // no SA_RESTART: a blocked read returns
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);

    // The display comes from WAYLAND_DISPLAY.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return 1;
    }
    int status = 1;
    {
        // Scoped so its destructor unmaps and closes before the display is disconnected.
        Screen screen;
        wl_registry* registry = wl_display_get_registry(display);
        static const wl_registry_listener listener{Global, GlobalRemove};
        wl_registry_add_listener(registry, &listener, &screen);
        // One roundtrip delivers every global announced at connect time, so the checks below see
        // shm, manager and output if they exist.
        wl_display_roundtrip(display);
        Ipc commands(std::getenv("SWAYSOCK"));
        // Subscribing turns a connection into a stream of events, so commands and their replies go
        // over the other connection.
        Ipc events(std::getenv("SWAYSOCK"));
        // The pid makes the nop command unique, so binding events of other programs' keys are told
        // apart.
        const std::string tag = "sway-key-floor-" + std::to_string(::getpid());
        tjhandle jpeg = tjInitCompress();
        // Sized at the first capture, once the output's dimensions are known.
        std::vector<unsigned char> encoded;
        // Subscribing before binding means no use of the key can be missed. The ready file is
        // written only after both succeed.
        if (screen.shm != nullptr && screen.manager != nullptr && screen.output != nullptr &&
            commands.connected() && events.connected() && jpeg != nullptr &&
            events.Ask(kSubscribe, R"(["binding"])") &&
            commands.Ask(kCommand, "bindsym --no-repeat " + key + " nop " + tag)) {
            ::close(
                ::open((folder + "/.floor-ready").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            status = 0;
            int number = 0;
            std::uint32_t type = 0;
            std::string event;
            // A signal or a closed socket makes Receive fail; the loop then ends with status still
            // 0.
            while (gStop == 0 && events.Receive(&type, &event)) {
                // Binding events are all runs; those of other programs name
                // other commands.
                if (event.find(tag) == std::string::npos) {
                    continue;
                }
                // A failed capture ends the program with status 1.
                if (!Grab(display, screen)) {
                    status = 1;
                    break;
                }
                // MakeBuffer refuses changed dimensions, so the size found at the first capture
                // fits every later one.
                if (encoded.empty()) {
                    encoded.resize(tjBufSize(screen.width, screen.height, TJSAMP_420));
                }
                unsigned char* out = encoded.data();
                unsigned long size = encoded.size();
                const int flags = TJFLAG_NOREALLOC | (screen.yInvert ? TJFLAG_BOTTOMUP : 0);
                // The stride goes in as the row pitch, so padded rows are read correctly.
                if (tjCompress2(jpeg, static_cast<const unsigned char*>(screen.memory),
                                screen.width, screen.stride, screen.height, TJPF_BGRX, &out, &size,
                                TJSAMP_420, kQuality, flags) != 0) {
                    status = 1;
                    break;
                }
                const std::string hidden = folder + "/.floor-writing";
                const std::string named = folder + "/floor-" + std::to_string(number++) + ".jpg";
                const int fd =
                    ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                // size is the JPEG's length from tjCompress2, not the buffer's capacity.
                const bool written = fd >= 0 && WriteAll(fd, encoded.data(), size);
                if (fd >= 0) {
                    ::close(fd);
                }
                // Any failure to write or rename ends the loop with status 1.
                if (!written || ::rename(hidden.c_str(), named.c_str()) != 0) {
                    status = 1;
                    break;
                }
            }
            // Runs however the loop ended, so the key does not stay bound in sway. Its answer is
            // not checked.
            commands.Ask(kCommand, "unbindsym " + key);
        }
        if (jpeg != nullptr) {
            tjDestroy(jpeg);
        }
        // Nulled so Screen's destructor does not destroy it again. Unmapping and closing are left
        // to that destructor.
        if (screen.buffer != nullptr) {
            wl_buffer_destroy(screen.buffer);
            screen.buffer = nullptr;
        }
        if (screen.manager != nullptr) {
            zwlr_screencopy_manager_v1_destroy(screen.manager);
        }
        if (screen.output != nullptr) {
            wl_output_destroy(screen.output);
        }
        if (screen.shm != nullptr) {
            wl_shm_destroy(screen.shm);
        }
        // Registry last, after every object bound through it.
        wl_registry_destroy(registry);
    }
    // Only after the Screen scope has closed.
    wl_display_disconnect(display);
    return status;
}
