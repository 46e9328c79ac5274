#include "platform/qt/pending_events.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace tavrel::platform {
namespace {

// A round trip on the toolkit's own connection: the server handles one
// client's requests in order, so the reply comes after all that went before.
void WaitForServer() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) {
        return;
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

void ProcessPendingEvents() {
    QCoreApplication::processEvents();
    WaitForServer();
    // What the server did meanwhile (exposures of windows just uncovered)
    // arrives now; the repaints it asks for go out and are waited for too.
    QCoreApplication::processEvents();
    WaitForServer();
}

} // namespace tavrel::platform
