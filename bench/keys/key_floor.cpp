// The floor a capture key can reach on this machine: a bare program that
// waits for the raw release of one key, grabs the whole screen through a
// shared-memory segment it keeps, encodes it (libjpeg-turbo, or libpng at the
// program's PNG settings) into a buffer it keeps, writes a hidden file and
// renames it into place. No repeat detection, no toolkit, no durability.
//
//   key_floor FOLDER jpg|png [KEYSYM]   (KEYSYM in hex, F12 by default)
//
// Writes FOLDER/.floor-ready once the key is watched.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

// Default keysym when no third argument is given. The loop compares keycodes, not keysyms, so
// KeycodeOf turns this into a keycode once, before any event is read.
constexpr xcb_keysym_t kF12 = 0xffc9;

// Owns one reply from an xcb *_reply call. Those replies are released with free, and the pointer
// is null when the request failed. free(nullptr) does nothing, so the destructor needs no test,
// and operator bool is how callers detect a failed request.
template <typename T> struct Freed {
    T* p;
    ~Freed() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Fetches the whole keyboard mapping in one request. The reply lists keysyms_per_keycode keysyms
// for each keycode, row after row. Index i therefore belongs to keycode min_keycode + i /
// keysyms_per_keycode: with min 8 and 4 per keycode, a match at index 281 gives 8 + 70 = 78. The
// first keycode carrying the keysym in any column wins. Returns 0 with no reply or no match, and
// main treats 0 as failure.
xcb_keycode_t KeycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Inclusive range of keycodes: with min 8 and max 255 this asks for 248 of them.
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    Freed<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr)};
    if (!mapping) {
        return 0;
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.p);
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.p);
    for (int i = 0; i < length; ++i) {
        if (syms[i] == keysym) {
            return static_cast<xcb_keycode_t>(setup->min_keycode +
                                              i / mapping->keysyms_per_keycode);
        }
    }
    return 0;
}

// Loops because write may take fewer bytes than asked. It retries only when a signal interrupted
// the call, and any other error gives false.
bool WriteAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Encoded bytes kept between captures.
struct Output {
    // Reused across captures, so it only grows. It starts at tjBufSize's worst case, and PngWrite
    // enlarges it when a PNG needs more.
    std::vector<unsigned char> bytes;
    // Count of valid bytes from the front of bytes. Each encoder sets it, and the file is written
    // with this count, never with bytes.size().
    std::size_t size = 0;
};

// libpng's write callback: appends each chunk after the valid bytes in Output. When the chunk does
// not fit, capacity becomes twice the needed size, so a long run of small chunks reallocates only
// a few times. For example, size 100, length 50 and capacity 120 resize to 300.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    if (out->size + length > out->bytes.size()) {
        out->bytes.resize((out->size + length) * 2);
    }
    std::memcpy(out->bytes.data() + out->size, data, length);
    out->size += length;
}
// Nothing to flush: the bytes stay in memory until main writes them to the file in one go.
void PngFlush(png_structp) {}

// Builds a fresh libpng writer for every capture and writes into the kept Output. Input rows are 4
// bytes per pixel; the file is 8-bit RGB at compression level 2 with only the Up filter. Returns
// false when libpng reports any error.
bool EncodePng(const std::uint8_t* pixels, int width, int height, int stride, Output& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng jumps back here on any error after this point. Both structures are freed and false
    // returned; out.size may then count a partial image, but main writes nothing when encoding
    // failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Reset after setjmp so the previous capture's bytes are overwritten from the front of the
    // kept buffer.
    out.size = 0;
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, 2);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Input transforms, set after the header and before the first row. BGR order is swapped to
    // RGB, and the fourth byte after each pixel's colour is dropped by PNG_FILLER_AFTER.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    // Each row starts stride bytes after the previous one; main passes width * 4, so rows are
    // packed.
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
    }
    // Only after the trailing chunk does out hold a complete file.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// Order matters: connect and find the screen, resolve the key, confirm XInput 2, select raw
// releases on the root window, share the segment, size the buffer, announce readiness, then wait
// for key releases.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: key_floor FOLDER jpg|png [KEYSYM]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string format = argv[2];
    const auto keysym =
        argc > 3 ? static_cast<xcb_keysym_t>(std::strtoul(argv[3], nullptr, 16)) : kF12;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c) != 0) {
        return 1;
    }
    // screenNumber comes from the display name. The roots iterator is stepped that many times to
    // reach that screen.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t* screen = screens.data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const xcb_keycode_t key = KeycodeOf(c, keysym);
    // XI2 event selection follows a version query for 2.2. A null reply means the server offers no
    // XInput, and the program exits.
    Freed<xcb_input_xi_query_version_reply_t> version{
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)};
    if (key == 0 || !version) {
        return 1;
    }
    // xi_select_events takes each header immediately followed by mask_len 32-bit words. This
    // struct lays out one header for all master devices with one word holding the raw key release
    // bit. Raw events go to the root window whatever window has focus.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    xcb_input_xi_select_events(c, screen->root, 1, &mask.head);

    // Four bytes per pixel for the whole screen: 1920 x 1080 gives 8,294,400 bytes.
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // Private segment, readable and writable only by this user.
    const int shmId = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    auto* pixels = static_cast<std::uint8_t*>(::shmat(shmId, nullptr, 0));
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    // The last argument 0 attaches it writable, so the server can put pixels in. The IPC_RMID
    // below only marks the segment for removal: it stays usable while attached here and in the
    // server, and disappears once both detach.
    xcb_shm_attach(c, segment, static_cast<std::uint32_t>(shmId), 0);
    // The server has attached it once it answered a later request.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    ::shmctl(shmId, IPC_RMID, nullptr);

    // One compressor handle serves every JPEG capture.
    tjhandle jpeg = tjInitCompress();
    Output out;
    // Worst-case JPEG size for these dimensions at 4:2:0, so TJFLAG_NOREALLOC below never needs a
    // larger buffer.
    out.bytes.resize(tjBufSize(width, height, TJSAMP_420));
    // Created only after events are selected and the segment is shared, so a caller waiting for
    // this file can send keys right away.
    const std::string ready = folder + "/.floor-ready";
    ::close(::open(ready.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));

    // Names run floor-0, floor-1, and so on, restarting at 0 each run; rename replaces an older
    // file of the same name.
    int number = 0;
    int status = 0;
    // Null means the connection broke; the loop then ends with status unchanged.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const auto* raw = reinterpret_cast<const xcb_input_raw_key_release_event_t*>(event);
        // Masking 0x7f drops the bit set on events sent by SendEvent. Raw releases arrive as
        // generic events, and detail holds the keycode.
        const bool release = (event->response_type & 0x7f) == XCB_GE_GENERIC &&
                             raw->event_type == XCB_INPUT_RAW_KEY_RELEASE && raw->detail == key;
        // Everything needed from the event is in release, so it is freed before the capture.
        std::free(event);
        if (!release) {
            continue;
        }
        // Grabs the whole root window, all planes, into the segment at offset 0. The reply carries
        // no pixels; waiting for it guarantees pixels is filled before encoding.
        Freed<xcb_shm_get_image_reply_t> image{xcb_shm_get_image_reply(
            c,
            xcb_shm_get_image(c, screen->root, 0, 0, static_cast<std::uint16_t>(width),
                              static_cast<std::uint16_t>(height), ~0U, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              segment, 0),
            nullptr)};
        // No reply, from an error or a broken connection, ends the loop with status 1.
        if (!image) {
            status = 1;
            break;
        }
        bool encoded = false;
        if (format == "png") {
            encoded = EncodePng(pixels, width, height, width * 4, out);
        } else {
            // In, size is the buffer's capacity; out, it is the JPEG's length.
            unsigned char* buffer = out.bytes.data();
            unsigned long size = out.bytes.size();
            encoded = tjCompress2(jpeg, pixels, width, width * 4, height, TJPF_BGRX, &buffer, &size,
                                  TJSAMP_420, 80, TJFLAG_NOREALLOC) == 0;
            // Only used when encoded is true.
            out.size = size;
        }
        // Written under a dot name and renamed in the same folder. A watcher of finished files
        // therefore sees each name only once it is complete.
        const std::string hidden = folder + "/.floor-writing";
        const std::string named = folder + "/floor-" + std::to_string(number++) + "." + format;
        // O_TRUNC because the same hidden name is reused for every capture.
        const int fd = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = encoded && fd >= 0 && WriteAll(fd, out.bytes.data(), out.size);
        if (fd >= 0) {
            ::close(fd);
        }
        // Any failure to encode, open, write or rename stops the program with status 1.
        if (!written || ::rename(hidden.c_str(), named.c_str()) != 0) {
            status = 1;
            break;
        }
    }
    // The server detaches before the segment is unmapped here. Because the segment was marked for
    // removal, it is freed once both are gone.
    tjDestroy(jpeg);
    xcb_shm_detach(c, segment);
    ::shmdt(pixels);
    xcb_disconnect(c);
    return status;
}
