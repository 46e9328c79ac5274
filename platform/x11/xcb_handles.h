#pragma once

// Owning handles for what xcb hands out. Replies, errors and images are
// malloc'd by xcb and must go back with free(); keeping them in unique_ptr
// makes every early return safe.

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace tavrel::platform::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <class T> using XcbPtr = std::unique_ptr<T, FreeDeleter>;
using XcbError = XcbPtr<xcb_generic_error_t>;

struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// Waits for the reply of a request. On failure the reply is null and, when
// asked for, the error is handed over; an error never reaches the event queue.
template <class Reply, class Cookie>
XcbPtr<Reply> WaitReply(Reply* (*fn)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                        xcb_connection_t* c, Cookie cookie, XcbError* error = nullptr) {
    xcb_generic_error_t* raw = nullptr;
    XcbPtr<Reply> reply(fn(c, cookie, &raw));
    XcbError owned(raw);
    if (error != nullptr) {
        *error = std::move(owned);
    }
    return reply;
}

// Waits for a checked request without reply; true when the server accepted it.
inline bool RequestSucceeded(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    return XcbError(xcb_request_check(c, cookie)) == nullptr;
}

} // namespace tavrel::platform::x11
