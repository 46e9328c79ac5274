#pragma once

#include <memory>
#include <string>

namespace tavrel::platform {

// Watches for the X11 notification area: the XEmbed system tray, whose
// manager owns the selection _NET_SYSTEM_TRAY_S<screen>. A panel started with
// the session often comes up after the programs of the session; its manager
// then announces itself with a MANAGER message to the root window.
class TrayManagerWatch {
  public:
    virtual ~TrayManagerWatch() = default;
    // Becomes readable when events wait to be read.
    virtual int fileDescriptor() const = 0;
    // Whether a tray manager runs now.
    virtual bool present() const = 0;
    // Reads every waiting event and brings present() up to date. Returns
    // false once the display connection is lost: nothing changes any more.
    virtual bool ReadEvents() = 0;
};

// Watches the tray of the default screen of the display named by DISPLAY (or
// the given name). Null when the display cannot be reached.
std::unique_ptr<TrayManagerWatch> WatchTrayManager(const std::string& name = {});

} // namespace tavrel::platform
