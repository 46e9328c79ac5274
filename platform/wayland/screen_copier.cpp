/*
 * Copies the screen of a Wayland compositor through the wlr-screencopy protocol and assembles one
 * picture of a layout area from the outputs under it. Connect binds shared memory, the screencopy
 * manager, the xdg-output manager and every output from the registry, and xdg-output events fill
 * in each output's layout position, size and name. Read asks all outputs that overlap the area for
 * a frame at once and dispatches events until every frame is copied or has failed. It then scales
 * and places each output's pixels into one zero-filled Bgrx32 picture. Each output keeps its
 * shared-memory buffer between grabs: a frame borrows it during the grab, and a guard hands it
 * back.
 */
#include "platform/wayland/screen_copier.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace tavrel::platform {
namespace {

// Shared memory the compositor copies an output into, kept from one grab to
// the next. sway fills a buffer it has written before in about a millisecond;
// a new one took it some 30 ms on a full-HD output, and reading its fresh
// pages here cost more again.
struct ShmBuffer {
    // Format, size and stride the wl_buffer was made with; Fits compares against them.
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    int fd = -1;
    // MAP_FAILED marks "not mapped", so the destructor unmaps only a mapping that was made.
    void* memory = MAP_FAILED;
    std::size_t size = 0;
    wl_buffer* buffer = nullptr;

    ShmBuffer() = default;
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;
    // Everything is released in reverse order of making, and a half-made buffer that Make gave up
    // on is released here too.
    ~ShmBuffer() {
        if (buffer != nullptr) {
            wl_buffer_destroy(buffer);
        }
        if (memory != MAP_FAILED) {
            munmap(memory, size);
        }
        if (fd >= 0) {
            close(fd);
        }
    }

    // A kept buffer is reused only when the compositor asks for exactly this one again; a mode
    // change from 1920 to 2560 pixels wide means a new one.
    bool Fits(std::uint32_t f, int w, int h, int s) const {
        return buffer != nullptr && f == format && w == width && h == height && s == stride;
    }

    // Null when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> Make(wl_shm* shm, std::uint32_t format, int width, int height,
                                           int stride) {
        // The memory is an anonymous memfd sized to stride times height, mapped shared so that
        // what the compositor writes through its own mapping shows here. The pool over it is
        // destroyed at once, and the buffer made from it stays usable.
        auto made = std::make_unique<ShmBuffer>();
        made->format = format;
        made->width = width;
        made->height = height;
        made->stride = stride;
        made->size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
        made->fd = memfd_create("tavrel-screencopy", MFD_CLOEXEC);
        if (made->fd < 0 || ftruncate(made->fd, static_cast<off_t>(made->size)) != 0) {
            return nullptr;
        }
        made->memory = mmap(nullptr, made->size, PROT_READ | PROT_WRITE, MAP_SHARED, made->fd, 0);
        if (made->memory == MAP_FAILED) {
            return nullptr;
        }
        wl_shm_pool* pool =
            wl_shm_create_pool(shm, made->fd, static_cast<std::int32_t>(made->size));
        made->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
        wl_shm_pool_destroy(pool);
        return made;
    }
};

// globalName is the registry name the output was bound under, used to find it again when the
// compositor removes it; layout is in logical layout units from xdg-output, not in output pixels.
struct OutputState {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::uint32_t globalName = 0;
    std::string name;
    Rect layout;
    std::unique_ptr<ShmBuffer> kept; // the last grab's buffer
};

// One frame being copied into the output's kept shared memory.
struct Frame {
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool bufferAnnounced = false;
    bool copyAsked = false;
    bool yInvert = false;
    bool done = false;
    bool failed = false;
    wl_shm* shm = nullptr;
    // Taken from the output for the grab and given back after it, so that an
    // output gone meanwhile takes nothing with it that the frame still uses.
    std::unique_ptr<ShmBuffer> buffer;
    zwlr_screencopy_frame_v1* handle = nullptr;

    // Destroying the frame object also stops its events from reaching this Frame.
    ~Frame() {
        if (handle != nullptr) {
            zwlr_screencopy_frame_v1_destroy(handle);
        }
    }

    // 32-bit formats whose bytes in memory are blue, green, red, unused or
    // alpha: what a picture of the program holds.
    static bool Usable(std::uint32_t shmFormat) {
        return shmFormat == WL_SHM_FORMAT_XRGB8888 || shmFormat == WL_SHM_FORMAT_ARGB8888;
    }

    // Runs at most once a frame. A 1920-pixel-wide frame needs a stride of at least 7680 bytes; a
    // format, size or stride outside this fails the frame without a copy request.
    void StartCopy() {
        if (copyAsked || failed) {
            return;
        }
        copyAsked = true;
        if (!Usable(format) || width <= 0 || height <= 0 || stride < width * 4) {
            failed = true;
            return;
        }
        if (!buffer || !buffer->Fits(format, width, height, stride)) {
            // The first grab of the output, or its mode changed.
            buffer = ShmBuffer::Make(shm, format, width, height, stride);
            if (!buffer) {
                failed = true;
                return;
            }
        }
        zwlr_screencopy_frame_v1_copy(handle, buffer->buffer);
    }
};

// The compositor offers the shared-memory format and size it wants for this frame.
void FrameBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                 std::uint32_t height, std::uint32_t stride) {
    auto* frame = static_cast<Frame*>(data);
    frame->format = format;
    frame->width = static_cast<int>(width);
    frame->height = static_cast<int>(height);
    frame->stride = static_cast<int>(stride);
    frame->bufferAnnounced = true;
    // Before version 3 no buffer_done follows: the one shm type is all.
    if (zwlr_screencopy_frame_v1_get_version(frame->handle) < 3) {
        frame->StartCopy();
    }
}

// Y_INVERT means the frame's rows are stored bottom row first; Read flips rows when this is set.
void FrameFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Frame*>(data)->yInvert = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

// Sent when the copy into the buffer is complete; the time it carries is not used.
void FrameReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) {
    static_cast<Frame*>(data)->done = true;
}

// Setting done too is what lets the wait loop in Read end on a failure.
void FrameFailed(void* data, zwlr_screencopy_frame_v1*) {
    auto* frame = static_cast<Frame*>(data);
    frame->failed = true;
    frame->done = true;
}

// Damage and dmabuf offers are ignored: only shared memory is ever copied into.
void FrameDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}

void FrameLinuxDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                      std::uint32_t) {}

// Arriving with no shared-memory offer seen fails the frame; otherwise the copy starts here, and a
// copy that could not start ends the frame at once.
void FrameBufferDone(void* data, zwlr_screencopy_frame_v1*) {
    auto* frame = static_cast<Frame*>(data);
    if (!frame->bufferAnnounced) {
        frame->failed = true; // no shared-memory buffer offered
        frame->done = true;
        return;
    }
    frame->StartCopy();
    if (frame->failed) {
        frame->done = true;
    }
}

// The handlers stand in the order the protocol lists its events.
const zwlr_screencopy_frame_v1_listener kFrameListener{
    FrameBuffer, FrameFlags,       FrameReady,     FrameFailed,
    FrameDamage, FrameLinuxDmabuf, FrameBufferDone};

// Position and size are logical layout coordinates, the units callers give their areas in.
void XdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* output = static_cast<OutputState*>(data);
    output->layout.x = x;
    output->layout.y = y;
}
void XdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto* output = static_cast<OutputState*>(data);
    output->layout.width = width;
    output->layout.height = height;
}
// Each value is stored as its own event comes, so the done event has nothing left to do.
void XdgDone(void*, zxdg_output_v1*) {}
// A missing name is stored as empty.
void XdgName(void* data, zxdg_output_v1*, const char* name) {
    static_cast<OutputState*>(data)->name = name != nullptr ? name : "";
}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener{XdgPosition, XdgSize, XdgDone, XdgName,
                                                 XdgDescription};

// A copy of one output's pixels, released with its frame.
struct Copied {
    Rect layout;
    std::uint32_t globalName = 0; // of the output
    std::unique_ptr<Frame> frame;
};

// Pixels per layout unit along one axis, from the buffer and the layout size.
double Ratio(int pixels, int units) {
    return units > 0 ? static_cast<double>(pixels) / units : 1.0;
}

} // namespace

// Holds the connection and all bound globals; the registry listener writes into it during round
// trips and dispatches.
struct ScreenCopier::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* manager = nullptr;
    zxdg_output_manager_v1* xdgManager = nullptr;
    std::vector<std::unique_ptr<OutputState>> outputs;

    // Outputs are let go first, then the globals, and the display is disconnected last because
    // every other object belongs to it.
    ~State() {
        for (auto& output : outputs) {
            Forget(*output);
        }
        if (xdgManager != nullptr) {
            zxdg_output_manager_v1_destroy(xdgManager);
        }
        if (manager != nullptr) {
            zwlr_screencopy_manager_v1_destroy(manager);
        }
        if (shm != nullptr) {
            wl_shm_destroy(shm);
        }
        if (registry != nullptr) {
            wl_registry_destroy(registry);
        }
        if (display != nullptr) {
            wl_display_disconnect(display);
        }
    }

    // The kept buffer goes first. wl_output_release also tells the compositor the output is no
    // longer used, which older versions cannot; there it is only destroyed locally.
    static void Forget(OutputState& output) {
        output.kept.reset();
        if (output.xdgOutput != nullptr) {
            zxdg_output_v1_destroy(output.xdgOutput);
            output.xdgOutput = nullptr;
        }
        if (output.output != nullptr) {
            if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
                wl_output_release(output.output);
            } else {
                wl_output_destroy(output.output);
            }
            output.output = nullptr;
        }
    }

    // At most one xdg output per output, and only once the manager is bound. The listener data is
    // the OutputState's address, which stays put because the vector holds unique_ptrs.
    void Describe(OutputState& output) {
        if (xdgManager != nullptr && output.xdgOutput == nullptr) {
            output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgManager, output.output);
            zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
        }
    }

    // Only the first shm, screencopy and xdg-output globals are bound; every wl_output is tracked.
    // Version 3 is the highest of screencopy and output that these listeners handle.
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* state = static_cast<State*>(data);
        const std::string_view kind = interface;
        if (kind == wl_shm_interface.name && state->shm == nullptr) {
            state->shm =
                static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (kind == zwlr_screencopy_manager_v1_interface.name && state->manager == nullptr) {
            state->manager = static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
                registry, name, &zwlr_screencopy_manager_v1_interface, std::min(version, 3U)));
        } else if (kind == zxdg_output_manager_v1_interface.name && state->xdgManager == nullptr) {
            // Version 2 tells each output's name.
            state->xdgManager = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
                registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3U)));
            // The xdg-output manager may be announced after outputs already bound, which then get
            // their xdg outputs here.
            for (auto& output : state->outputs) {
                state->Describe(*output);
            }
        } else if (kind == wl_output_interface.name) {
            auto output = std::make_unique<OutputState>();
            output->globalName = name;
            output->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 3U)));
            state->Describe(*output);
            state->outputs.push_back(std::move(output));
        }
    }

    // Only outputs are followed here; the removal of any other global changes nothing.
    static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto* state = static_cast<State*>(data);
        auto& outputs = state->outputs;
        for (auto it = outputs.begin(); it != outputs.end(); ++it) {
            if ((*it)->globalName == name) {
                Forget(**it);
                outputs.erase(it);
                return;
            }
        }
    }

    // Lets the compositor's news (outputs added, moved or gone) arrive.
    bool Update() {
        return wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
    }
};

ScreenCopier::ScreenCopier() : state_(std::make_unique<State>()) {}
ScreenCopier::~ScreenCopier() = default;

// An empty name lets libwayland choose the display from the environment. Without shared memory,
// screencopy or xdg-output there is nothing to work with, and the partly made copier is destroyed.
std::unique_ptr<ScreenCopier> ScreenCopier::Connect(const std::string& display) {
    std::unique_ptr<ScreenCopier> copier(new ScreenCopier());
    State& state = *copier->state_;
    state.display = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (state.display == nullptr) {
        return nullptr;
    }
    // Static, because the registry calls this listener for as long as the connection lasts.
    static const wl_registry_listener listener{State::Global, State::GlobalRemove};
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &listener, &state);
    if (!state.Update() || state.shm == nullptr || state.manager == nullptr ||
        state.xdgManager == nullptr) {
        return nullptr;
    }
    return copier;
}

// A round trip first, so outputs added or moved since the last call count; an output with no
// layout yet is left out, and a lost connection gives an empty list.
std::vector<ScreenCopier::Output> ScreenCopier::outputs() {
    std::vector<Output> result;
    if (wl_display_roundtrip(state_->display) < 0) {
        return result;
    }
    for (const auto& output : state_->outputs) {
        if (!output->layout.empty()) {
            result.push_back({output->name, output->layout});
        }
    }
    return result;
}

// Outputs are captured with or without the pointer as asked; the result is in picture pixels at
// the scale of the output under the area's top-left corner.
std::optional<GrabbedPixels> ScreenCopier::Read(Rect area, bool withPointer) {
    State& state = *state_;
    if (area.empty() || wl_display_roundtrip(state.display) < 0) {
        return std::nullopt;
    }
    // Ask every output under the area at once: the compositor copies them in
    // the same frame.
    std::vector<Copied> copies;
    for (const auto& output : state.outputs) {
        const Rect& l = output->layout;
        // Edges are half-open: an output at x 0 and 1920 wide does not reach an area starting at x
        // 1920.
        if (l.empty() || l.x >= area.x + area.width || area.x >= l.x + l.width ||
            l.y >= area.y + area.height || area.y >= l.y + l.height) {
            continue;
        }
        auto frame = std::make_unique<Frame>();
        frame->shm = state.shm;
        // Borrows the output's kept buffer, which is null on its first grab.
        frame->buffer = std::move(output->kept);
        frame->handle = zwlr_screencopy_manager_v1_capture_output(
            state.manager, withPointer ? 1 : 0, output->output);
        zwlr_screencopy_frame_v1_add_listener(frame->handle, &kFrameListener, frame.get());
        copies.push_back({l, output->globalName, std::move(frame)});
    }
    // Whatever the outcome, each buffer goes back to its output for the next
    // grab, if the output is still there.
    struct GiveBack {
        State& state;
        std::vector<Copied>& copies;
        ~GiveBack() {
            for (Copied& copy : copies) {
                for (auto& output : state.outputs) {
                    if (output->globalName == copy.globalName && copy.frame->buffer) {
                        output->kept = std::move(copy.frame->buffer);
                    }
                }
            }
        }
    } giveBack{state, copies};
    const auto pending = [&copies] {
        return std::any_of(copies.begin(), copies.end(),
                           [](const Copied& c) { return !c.frame->done; });
    };
    // Each frame ends in ready or failed, both of which set done; a lost connection ends the grab
    // with nothing.
    while (pending()) {
        if (wl_display_dispatch(state.display) < 0) {
            return std::nullopt;
        }
    }
    // One failed output fails the whole picture.
    for (const Copied& copy : copies) {
        if (copy.frame->failed) {
            return std::nullopt;
        }
    }

    // The picture's scale: that of the output under the top-left corner.
    double scale = 1.0;
    // When no captured output holds the corner, the scale stays 1.
    for (const Copied& copy : copies) {
        const Rect& l = copy.layout;
        if (area.x >= l.x && area.x < l.x + l.width && area.y >= l.y && area.y < l.y + l.height) {
            scale = Ratio(copy.frame->width, l.width);
        }
    }
    const auto width = static_cast<long long>(std::lround(area.width * scale));
    const auto height = static_cast<long long>(std::lround(area.height * scale));
    // The picture is kept within 65535 pixels on each side.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        return std::nullopt;
    }
    GrabbedPixels pixels;
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.stride = pixels.width * 4;
    pixels.format = PixelFormat::Bgrx32;
    auto storage = HeapPixelStorage::Allocate(static_cast<std::size_t>(pixels.stride) *
                                              static_cast<std::size_t>(pixels.height));
    if (!storage) {
        return std::nullopt;
    }
    std::uint8_t* to = storage->data();
    for (const Copied& copy : copies) {
        const Frame& frame = *copy.frame;
        const Rect& l = copy.layout;
        const double rx = Ratio(frame.width, l.width);
        const double ry = Ratio(frame.height, l.height);
        // The output's part of the picture, in picture pixels.
        const int left = std::max(0, static_cast<int>(std::lround((l.x - area.x) * scale)));
        const int top = std::max(0, static_cast<int>(std::lround((l.y - area.y) * scale)));
        const int right =
            std::min(pixels.width, static_cast<int>(std::lround((l.x + l.width - area.x) * scale)));
        const int bottom = std::min(
            pixels.height, static_cast<int>(std::lround((l.y + l.height - area.y) * scale)));
        const auto* from = static_cast<const std::uint8_t*>(frame.buffer->memory);
        for (int row = top; row < bottom; ++row) {
            // Layout position of this row, then the output's buffer row.
            const double layoutY = area.y + (row + 0.5) / scale;
            int sourceRow = static_cast<int>((layoutY - l.y) * ry);
            // Rounding at the output's last row can step past it; clamping keeps the read inside
            // the buffer.
            sourceRow = std::clamp(sourceRow, 0, frame.height - 1);
            if (frame.yInvert) {
                sourceRow = frame.height - 1 - sourceRow;
            }
            const std::uint8_t* sourceLine =
                from + static_cast<std::size_t>(sourceRow) * static_cast<std::size_t>(frame.stride);
            std::uint8_t* line = to + static_cast<std::size_t>(row) * pixels.stride;
            // With the output's density equal to the picture's, the whole run is one copy; its
            // start is clamped so that the run of right minus left pixels ends inside the source
            // row.
            if (rx == scale) {
                const int sourceColumn =
                    std::clamp(static_cast<int>(std::lround((area.x + left / scale - l.x) * rx)), 0,
                               frame.width - (right - left));
                std::memcpy(line + static_cast<std::size_t>(left) * 4,
                            sourceLine + static_cast<std::size_t>(sourceColumn) * 4,
                            static_cast<std::size_t>(right - left) * 4);
                continue;
            }
            // Otherwise each pixel takes the nearest source pixel at its centre: a scale-2 picture
            // from a ratio-1 output uses every source pixel twice.
            for (int column = left; column < right; ++column) {
                const double layoutX = area.x + (column + 0.5) / scale;
                const int sourceColumn =
                    std::clamp(static_cast<int>((layoutX - l.x) * rx), 0, frame.width - 1);
                std::memcpy(line + static_cast<std::size_t>(column) * 4,
                            sourceLine + static_cast<std::size_t>(sourceColumn) * 4, 4);
            }
        }
    }
    pixels.storage = std::move(storage);
    return pixels;
}

} // namespace tavrel::platform
