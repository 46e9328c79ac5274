#pragma once

#include "tests/support/headless_sway.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrel::test {

// What GNOME, KDE and other Wayland desktops offer programs instead of their
// own screen: the desktop portal, here on a headless sway with a private
// session bus. xdg-desktop-portal-wlr provides the Screenshot interface (it
// needs PipeWire running), and xdg-desktop-portal-gtk the Access interface
// without which the portal exports no Screenshot at all.
class PortalSession {
  public:
    // Null (with a message on stderr) when a service does not start or the
    // portal does not answer within a few seconds.
    static std::unique_ptr<PortalSession> Start(HeadlessSway& sway);
    ~PortalSession();

    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    // For a program of this session that is to use the portal: the bus, and
    // no sway socket, so that it cannot read the screen itself.
    std::vector<std::string> Environment() const;

  private:
    explicit PortalSession(HeadlessSway& sway) : sway_(sway) {}
    pid_t Spawn(const std::vector<std::string>& argv);

    HeadlessSway& sway_;
    std::string runtime_; // the clients' runtime folder: the bus, PipeWire, the document portal
    std::string bus_;
    std::vector<pid_t> services_;
};

} // namespace tavrel::test
