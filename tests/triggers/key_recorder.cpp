// Another application for the program tests: a window that takes the focus
// and writes every key it receives to a file, one "press KEYSYM" or
// "release KEYSYM" line each (keysym in hex). With --grab it also holds the
// keyboard and the pointer, as an open context menu does.
//
//   key_recorder FILE [--grab]
//
// The first line is "ready" once the window has the focus (and the grab).
#include "platform/x11/xcb_handles.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

using tavrel::platform::x11::ConnectionPtr;
using tavrel::platform::x11::WaitReply;
using tavrel::platform::x11::XcbPtr;

// Flat keysym table filled by ReadMapping: row k holds gPerKey keysyms for keycode gFirst + k. It
// stays empty until a mapping reply arrives, so KeysymOf answers 0 until then.
std::vector<xcb_keysym_t> gKeysyms;
xcb_keycode_t gFirst = 0;
std::size_t gPerKey = 1;

// Fetches the keysyms of every keycode from the server's minimum to its maximum in one request. If
// the reply fails, the previous table and width are kept.
void ReadMapping(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    gFirst = setup->min_keycode;
    // Example: keycodes 8 to 255 give a count of 248.
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - gFirst + 1);
    auto mapping =
        WaitReply(xcb_get_keyboard_mapping_reply, c, xcb_get_keyboard_mapping(c, gFirst, count));
    if (mapping) {
        gPerKey = mapping->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        gKeysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    }
}

// Takes only the first keysym of the key's row. Example: gFirst 8 and gPerKey 7, so key 10 reads
// index 14. A key below gFirst, or past the table, yields 0, which is printed as "0".
xcb_keysym_t KeysymOf(xcb_keycode_t key) {
    const std::size_t index = static_cast<std::size_t>(key - gFirst) * gPerKey;
    return key >= gFirst && index < gKeysyms.size() ? gKeysyms[index] : 0;
}

// Repeats until the server reports the focus on the window and, with grab, both grabs succeed. It
// returns false after 200 failed rounds. Setting the focus has no reply, so reading it back is the
// only way to see whether it took.
bool TakeFocus(xcb_connection_t* c, xcb_window_t window, bool grab) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        auto focus = WaitReply(xcb_get_input_focus_reply, c, xcb_get_input_focus(c));
        bool ready = focus && focus->focus == window;
        if (ready && grab) {
            auto keyboard = WaitReply(xcb_grab_keyboard_reply, c,
                                      xcb_grab_keyboard(c, 0, window, XCB_CURRENT_TIME,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            auto pointer = WaitReply(xcb_grab_pointer_reply, c,
                                     xcb_grab_pointer(c, 0, window, XCB_EVENT_MASK_BUTTON_PRESS,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                      XCB_NONE, XCB_NONE, XCB_CURRENT_TIME));
            ready = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS && pointer &&
                    pointer->status == XCB_GRAB_STATUS_SUCCESS;
        }
        if (ready) {
            return true;
        }
        (void)WaitReply(xcb_get_input_focus_reply, c, xcb_get_input_focus(c));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_recorder FILE [--grab]\n");
        return 2;
    }
    // "--grab" is recognised only as the second argument; any other extra argument is ignored.
    const bool grab = argc > 2 && std::strcmp(argv[2], "--grab") == 0;
    // The file is opened before connecting, so an unwritable path fails with 1 before any window
    // appears.
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        return 1;
    }
    ConnectionPtr connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c) != 0) {
        std::fclose(out);
        return 1;
    }
    ReadMapping(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // These values must follow the bit order of the value mask: background pixel first, then the
    // event mask. STRUCTURE_NOTIFY is what delivers the MapNotify waited for below.
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS |
                                                             XCB_EVENT_MASK_KEY_RELEASE |
                                                             XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window);
    xcb_flush(c);
    // Focus can only go to a window that is viewable.
    while (XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        // Masking with 0x7f drops the bit X sets on events sent by another client, so those count
        // as well.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            break;
        }
    }
    if (!TakeFocus(c, window, grab)) {
        std::fclose(out);
        return 1;
    }
    // "ready" is written only once focus (and grab) are held. Keys typed after a reader sees this
    // line reach the window.
    std::fprintf(out, "ready\n");
    std::fflush(out);
    // The loop ends only when the connection fails or closes, and xcb_wait_for_event returns null;
    // the program then exits with 0.
    while (XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            std::fprintf(out, "%s %x\n", type == XCB_KEY_PRESS ? "press" : "release",
                         KeysymOf(key->detail));
            // Each line is flushed at once so a reader polling the file sees it without waiting
            // for exit.
            std::fflush(out);
        } else if (type == XCB_MAPPING_NOTIFY) {
            // The server sends MappingNotify to every client, so rereading here keeps keysyms
            // right after a layout change.
            ReadMapping(c);
        }
    }
    std::fclose(out);
    return 0;
}
