#pragma once

#include "platform/display.h"

#include <QDBusContext>
#include <QObject>
#include <QVariantMap>
#include <map>
#include <memory>

namespace tavrel::platform {

// The desktop of a Wayland compositor that tells programs neither where
// windows are nor lets them copy the screen themselves (GNOME, KDE...): the
// screen is read through the desktop portal's Screenshot interface, without
// asking the user each time. The portal answers later, over D-Bus, with the
// whole desktop in a file; the area asked for is cut from it. Windows are
// unknown here: the "active window" is the primary screen.
class PortalDisplay final : public QObject, protected QDBusContext, public Display {
    Q_OBJECT
  public:
    PortalDisplay();
    ~PortalDisplay() override;

    // Windows, the pointer and keys are the compositor's own; so is the
    // clipboard, which goes only to the program with the keyboard focus.
    Abilities abilities() const override {
        return {.readsScreen = true,
                .tracksPointer = false,
                .listsWindows = false,
                .knowsActiveWindow = false,
                .copiesPointer = false,
                .monitorsInDevicePixels = false,
                .clipboardWhileHidden = false,
                .pressAndReleaseApart = false,
                .keys = KeyAccess::None};
    }
    WindowId root() const override { return kScreen; }
    Rect primaryMonitor() override;
    std::vector<Rect> monitors() override;
    WindowId activeWindow() override { return kScreen; }
    std::optional<Rect> outerRect(WindowId window) override;
    std::optional<Rect> clientRect(WindowId window) override { return outerRect(window); }
    WindowId windowUnderPointer() override { return 0; }
    std::optional<Point> pointerPosition() override { return std::nullopt; }
    bool isChildOrOwned(WindowId) override { return false; }
    // Answers later, from the event loop, once the portal has; requests not
    // answered when the display goes are dropped.
    void readScreenThen(Rect area, PixelsRead done) override;

  private slots:
    void Response(uint response, const QVariantMap& results);

  private:
    static constexpr WindowId kScreen = 1;
    struct Request;
    void Finish(const QString& path, std::optional<GrabbedPixels> pixels);
    bool Listen(const QString& path);

    std::map<QString, std::unique_ptr<Request>> requests_;
    unsigned long long nextToken_ = 0;
};

} // namespace tavrel::platform
