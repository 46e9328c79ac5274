/*
 * Reads the screen through the desktop portal's Screenshot call and answers each request later
 * with the asked-for area cut from the desktop picture the portal saved. readScreenThen files a
 * Request under the D-Bus object path the portal will answer on, subscribes to that path's
 * Response signal, arms a timeout and sends the call without waiting. The call's reply may move
 * the request to another path. Response loads the saved file and cuts the area, and Finish ends
 * the request. requests_, keyed by path, is the state all of them share: a request is answered at
 * most once, by whichever path reaches Finish first.
 */
#include "platform/portal/portal_display.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tavrel::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// A desktop may ask the user once whether the program may take screenshots:
// long enough for an answer, not for ever.
constexpr int kAnswerWithinMs = 120'000;

// The path the portal gives a request of ours with this token, known before
// the call so that no answer can come before we listen for it.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    // The portal builds the path from the caller's unique bus name without its leading colon and
    // with dots as underscores: ":1.42" with token "tavrel3" gives ".../request/1_42/tavrel3".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// The union of every screen's geometry in layout coordinates; empty when there is no screen, which
// makes Cut give nothing.
QRect LayoutBounds() {
    QRect bounds;
    for (QScreen* screen : QGuiApplication::screens()) {
        bounds = bounds.united(screen->geometry());
    }
    return bounds;
}

// `area` (layout coordinates) cut from a picture of the whole desktop.
std::optional<GrabbedPixels> Cut(const QImage& desktop, Rect area) {
    // The picture is taken to span the whole layout, so its width over the layout's width gives
    // pixels per layout unit. A 3840-pixel-wide picture of a 1920-unit layout gives scale 2, and a
    // 100 by 50 area becomes 200 by 100 pixels; the same scale serves both axes.
    const QRect bounds = LayoutBounds();
    if (desktop.isNull() || bounds.isEmpty()) {
        return std::nullopt;
    }
    // RGB32 makes every source pixel 4 bytes, as the row copies below assume.
    const QImage image = desktop.convertToFormat(QImage::Format_RGB32);
    const double scale = static_cast<double>(image.width()) / bounds.width();
    GrabbedPixels pixels;
    pixels.width = static_cast<int>(std::lround(area.width * scale));
    pixels.height = static_cast<int>(std::lround(area.height * scale));
    pixels.stride = pixels.width * 4;
    if (pixels.width <= 0 || pixels.height <= 0) {
        return std::nullopt;
    }
    auto storage = HeapPixelStorage::Allocate(static_cast<std::size_t>(pixels.stride) *
                                              static_cast<std::size_t>(pixels.height));
    if (!storage) {
        return std::nullopt;
    }
    // The area's corner in picture pixels, counted from the layout's top-left: with a monitor left
    // of the origin, bounds.x is -1920, so area.x 0 at scale 1 gives left 1920.
    const int left = static_cast<int>(std::lround((area.x - bounds.x()) * scale));
    const int top = static_cast<int>(std::lround((area.y - bounds.y()) * scale));
    // Parts outside the desktop stay black, as on every other desktop.
    for (int row = 0; row < pixels.height; ++row) {
        const int from = top + row;
        if (from < 0 || from >= image.height()) {
            continue;
        }
        // Clips the row to the picture's columns: left -10 gives first 10, leaving the first ten
        // destination columns zero; last stops where the picture's row ends.
        const int first = std::max(0, -left);
        const int last = std::min(pixels.width, image.width() - left);
        if (first >= last) {
            continue;
        }
        std::memcpy(storage->data() + static_cast<std::size_t>(row) * pixels.stride +
                        static_cast<std::size_t>(first) * 4,
                    image.constScanLine(from) + static_cast<std::size_t>(left + first) * 4,
                    static_cast<std::size_t>(last - first) * 4);
    }
    // The toolkit's 32-bit pixels are blue, green, red, unused in memory.
    pixels.format = PixelFormat::Bgrx32;
    pixels.storage = std::move(storage);
    return pixels;
}

} // namespace

// What a request needs once the portal answers: the area to cut and the callback to hand the
// pixels to.
struct PortalDisplay::Request {
    Rect area;
    PixelsRead done;
};

PortalDisplay::PortalDisplay() = default;

// Only the signal subscriptions are undone; the requests still waiting go with requests_ without
// their callbacks being called.
PortalDisplay::~PortalDisplay() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const auto& [path, request] : requests_) {
        bus.disconnect(kService, path, kRequest, QStringLiteral("Response"), this,
                       SLOT(Response(uint, QVariantMap)));
    }
}

// The primary screen's geometry in layout coordinates, or an empty rectangle when there is no
// screen.
Rect PortalDisplay::primaryMonitor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    const QRect r = screen->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

// Rotating after the primary's push moves it to the front and keeps the rest in order: screens A,
// P, B give [P, A, B].
std::vector<Rect> PortalDisplay::monitors() {
    std::vector<Rect> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        result.push_back({r.x(), r.y(), r.width(), r.height()});
        if (screen == primary) {
            std::rotate(result.begin(), result.end() - 1, result.end());
        }
    }
    return result;
}

// kScreen is the only window this display knows; it stands for the primary monitor.
std::optional<Rect> PortalDisplay::outerRect(WindowId window) {
    if (window != kScreen) {
        return std::nullopt;
    }
    return primaryMonitor();
}

// Subscribes Response for this one object path; false when the session bus will not take the
// subscription.
bool PortalDisplay::Listen(const QString& path) {
    return QDBusConnection::sessionBus().connect(kService, path, kRequest,
                                                 QStringLiteral("Response"), this,
                                                 SLOT(Response(uint, QVariantMap)));
}

// On either early failure below, done runs at once, inside this call; otherwise it runs later from
// the event loop.
void PortalDisplay::readScreenThen(Rect area, PixelsRead done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(std::nullopt);
        return;
    }
    // The counter only grows, so each request gets a path of its own; the first token is
    // "tavrel1".
    const QString token = QStringLiteral("tavrel%1").arg(++nextToken_);
    const QString path = RequestPath(bus, token);
    if (!Listen(path)) {
        done(std::nullopt);
        return;
    }
    // Filed before the call goes out, so that a Response arriving as soon as the portal answers
    // finds its request.
    auto request = std::make_unique<Request>();
    request->area = area;
    request->done = std::move(done);
    requests_[path] = std::move(request);
    // Tokens are never used twice: a request answered meanwhile is not found.
    QTimer::singleShot(kAnswerWithinMs, this, [this, path] {
        if (requests_.count(path) != 0) {
            std::fprintf(stderr, "tavrel-screenshot: the desktop did not answer for the screen\n");
            Finish(path, std::nullopt);
        }
    });

    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    // An empty parent window, and "interactive" false so the portal takes the picture without a
    // dialog of its own.
    call << QString() // no parent window
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false}};
    // The watcher belongs to this object until its own finished handler schedules its deletion.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* pending) {
                pending->deleteLater();
                QDBusPendingReply<QDBusObjectPath> reply = *pending;
                if (reply.isError()) {
                    std::fprintf(stderr, "tavrel-screenshot: the desktop portal refused: %s\n",
                                 qPrintable(reply.error().message()));
                    // When the timeout or a Response has already ended the request, this Finish
                    // finds nothing and does nothing.
                    Finish(path, std::nullopt);
                    return;
                }
                // Older portals choose their own path: follow the answer there.
                const QString given = reply.value().path();
                // Carries the request and its subscription over to the path the portal chose;
                // skipped when the request has already been answered.
                if (given != path && requests_.count(path) != 0) {
                    auto moved = std::move(requests_[path]);
                    requests_.erase(path);
                    QDBusConnection::sessionBus().disconnect(kService, path, kRequest,
                                                             QStringLiteral("Response"), this,
                                                             SLOT(Response(uint, QVariantMap)));
                    // The request is already out of requests_ here, so its callback is called
                    // directly with nothing.
                    if (!Listen(given)) {
                        moved->done(std::nullopt);
                        return;
                    }
                    requests_[given] = std::move(moved);
                }
            });
}

// The QDBusContext message is the Response signal being delivered, and its object path is the key
// the request was filed under; signals for paths not in requests_ are ignored.
void PortalDisplay::Response(uint response, const QVariantMap& results) {
    const QString path = message().path();
    const auto it = requests_.find(path);
    if (it == requests_.end()) {
        return;
    }
    // Any answer other than 0 ends the request with no pixels.
    if (response != 0) {
        // 1: the user said no; 2: the desktop could not.
        std::fprintf(stderr, "tavrel-screenshot: the desktop gave no screen (answer %u)\n",
                     response);
        Finish(path, std::nullopt);
        return;
    }
    // The portal's answer names the saved picture by URI; only a local file that loads into a
    // picture goes on to Cut.
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    QImage desktop;
    if (!uri.isLocalFile() || !desktop.load(uri.toLocalFile())) {
        std::fprintf(stderr, "tavrel-screenshot: the desktop's screen file cannot be read: %s\n",
                     qPrintable(uri.toString()));
        Finish(path, std::nullopt);
        return;
    }
    Finish(path, Cut(desktop, it->second->area));
}

// Unfiling the request comes before the callback, so the callback may start a new read without
// meeting this entry, and a second Finish for the same path does nothing.
void PortalDisplay::Finish(const QString& path, std::optional<GrabbedPixels> pixels) {
    const auto it = requests_.find(path);
    if (it == requests_.end()) {
        return;
    }
    std::unique_ptr<Request> request = std::move(it->second);
    requests_.erase(it);
    QDBusConnection::sessionBus().disconnect(kService, path, kRequest, QStringLiteral("Response"),
                                             this, SLOT(Response(uint, QVariantMap)));
    request->done(std::move(pixels));
}

} // namespace tavrel::platform
