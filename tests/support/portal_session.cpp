/*
 * Starts a private D-Bus session bus in the client runtime folder of a HeadlessSway, then
 * PipeWire, WirePlumber and the desktop portals on that bus, each through Spawn so that every
 * service is recorded in services_. Start returns only once the portal answers for its Screenshot
 * interface. When Start returns null part way, the session's destructor still stops whatever it
 * had started and unmounts the document portal. Environment gives clients the bus address to use.
 */
#include "tests/support/portal_session.h"
#include "tests/support/eventually.h"

#include <cstdio>
#include <filesystem>

namespace tavrel::test {
namespace {

// The value of the first "name=value" entry for this name; empty when there is none.
std::string ValueOf(const std::vector<std::string>& environment, const std::string& name) {
    for (const std::string& entry : environment) {
        if (entry.rfind(name + "=", 0) == 0) {
            return entry.substr(name.size() + 1);
        }
    }
    return {};
}

} // namespace

std::unique_ptr<PortalSession> PortalSession::Start(HeadlessSway& sway) {
    std::unique_ptr<PortalSession> session(new PortalSession(sway));
    // Clients get this folder as XDG_RUNTIME_DIR, so the bus socket and pipewire-0 land where the
    // programs look for them.
    session->runtime_ = ValueOf(sway.Environment(), "XDG_RUNTIME_DIR");
    const std::string socket = session->runtime_ + "/portal-bus";
    session->bus_ = "unix:path=" + socket;
    // dbus-daemon counts as started only once its socket file appears, within five seconds.
    if (session->Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                        "--address=" + session->bus_}) < 0 ||
        !Eventually([&] { return std::filesystem::exists(socket); }, 5000)) {
        std::fprintf(stderr, "portal session: dbus-daemon did not start\n");
        return nullptr;
    }
    // PipeWire first: the wlroots portal ends at once without it.
    session->Spawn({"pipewire"});
    // The outcome of spawning pipewire is not checked here; its socket appearing is the test.
    if (!Eventually([&] { return std::filesystem::exists(session->runtime_ + "/pipewire-0"); },
                    5000)) {
        std::fprintf(stderr, "portal session: pipewire did not start\n");
        return nullptr;
    }
    session->Spawn({"wireplumber"});
    session->Spawn({"/usr/libexec/xdg-desktop-portal-wlr"});
    session->Spawn({"/usr/libexec/xdg-desktop-portal-gtk"});
    session->Spawn({"/usr/libexec/xdg-desktop-portal"});
    const std::vector<std::string> ask{"dbus-send",
                                       "--bus=" + session->bus_,
                                       "--print-reply",
                                       "--dest=org.freedesktop.portal.Desktop",
                                       "/org/freedesktop/portal/desktop",
                                       "org.freedesktop.DBus.Properties.Get",
                                       "string:org.freedesktop.portal.Screenshot",
                                       "string:version"};
    // Polled for up to fifteen seconds, because the portal answers only once its backends have
    // registered on the bus.
    if (!Eventually([&] { return sway.Run(ask) == 0; }, 15000)) {
        std::fprintf(stderr, "portal session: the portal offers no Screenshot interface\n");
        return nullptr;
    }
    return session;
}

pid_t PortalSession::Spawn(const std::vector<std::string>& argv) {
    // The empty SWAYSOCK removes that variable from the services' environment.
    const pid_t pid = sway_.Spawn(
        argv, {"DBUS_SESSION_BUS_ADDRESS=" + bus_, "XDG_CURRENT_DESKTOP=sway", "SWAYSOCK="});
    if (pid > 0) {
        services_.push_back(pid);
    }
    return pid;
}

PortalSession::~PortalSession() {
    // Reverse order, so the portals stop before the bus they depend on.
    for (auto it = services_.rbegin(); it != services_.rend(); ++it) {
        sway_.Stop(*it);
    }
    // The document portal, started by the bus, mounts itself here.
    // Once the portal has gone, its mount point answers even a stat with an
    // error ("Software caused connection abort"): it is still mounted then.
    const std::string documents = runtime_ + "/doc";
    std::error_code error;
    if (std::filesystem::exists(documents, error) || error) {
        // Both unmount tools are run quietly and their results are ignored.
        sway_.Run({"fusermount3", "-u", "-q", documents});
        sway_.Run({"umount", "-l", documents});
    }
}

std::vector<std::string> PortalSession::Environment() const {
    // Programs are told the desktop is GNOME, while the services started by Spawn are told it is
    // sway.
    return {"DBUS_SESSION_BUS_ADDRESS=" + bus_, "SWAYSOCK=", "XDG_CURRENT_DESKTOP=GNOME"};
}

} // namespace tavrel::test
