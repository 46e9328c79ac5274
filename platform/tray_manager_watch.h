#pragma once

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

} // namespace tavrel::platform
