#include "app/capture_notice.h"

#include "persist/language_strings.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <QVariantMap>
#include <cstdio>

namespace tavrel::app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kOpenFolderAction = QStringLiteral("open-folder");
constexpr int kThumbnailWidth = 256;
constexpr int kServerTimeout = -1; // the server chooses how long it stays

// The "image-data" hint: width, height, row stride, alpha, bits per sample,
// channels, pixels, as the notification specification lays them out.
QVariant ThumbnailHint(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.width() > kThumbnailWidth) {
        // Decoded at the small size: a full screen is never held twice.
        reader.setScaledSize(
            size.scaled(kThumbnailWidth, size.height() * kThumbnailWidth, Qt::KeepAspectRatio));
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        return {};
    }
    if (picture.width() > kThumbnailWidth) {
        picture = picture.scaledToWidth(kThumbnailWidth, Qt::SmoothTransformation);
    }
    picture = picture.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument image;
    image.beginStructure();
    image << picture.width() << picture.height() << static_cast<int>(picture.bytesPerLine()) << true
          << 8 << 4
          << QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                        static_cast<qsizetype>(picture.sizeInBytes()));
    image.endStructure();
    return QVariant::fromValue(image);
}

} // namespace

CaptureNotice::CaptureNotice(const persist::LanguageStrings& texts, QObject* parent)
    : QObject(parent), texts_(texts) {}

bool CaptureNotice::Announce(const QString& path) {
    if (!pacing_.Due(capture::NoticePacing::Clock::now())) {
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* daemon = bus.interface();
    if (!bus.isConnected() || daemon == nullptr ||
        (!daemon->isServiceRegistered(kService).value() &&
         !daemon->activatableServiceNames().value().contains(kService))) {
        return false;
    }
    watchActions();

    const QFileInfo file(path);
    // "default" is a click on the notice itself, which opens the picture. Some
    // servers (Xfce's) show it as a button too, so its label must tell it
    // apart from the folder's.
    const QStringList actions{
        QStringLiteral("default"), QString::fromStdString(texts_.line(persist::line::kOpenCapture)),
        kOpenFolderAction, QString::fromStdString(texts_.line(persist::line::kOpenFolder))};
    // Normal urgency: GNOME files a low-urgency notice away without a banner,
    // and a hidden program's capture would then go unseen.
    QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)}};
    if (const QVariant thumbnail = ThumbnailHint(path); thumbnail.isValid()) {
        hints.insert(QStringLiteral("image-data"), thumbnail);
    }
    QString summary = QString::fromStdString(texts_.line(persist::line::kCaptureSaved));
    if (summary.isEmpty()) {
        summary = QCoreApplication::applicationName();
    }
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    notify << QCoreApplication::applicationName() << shownId_ << QStringLiteral("camera-photo")
           << summary << file.fileName() << actions << hints << kServerTimeout;
    const QString capture = file.absoluteFilePath();
    auto* reply = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this,
            [this, capture](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<uint> answer = *call;
                if (answer.isError()) {
                    std::fprintf(stderr, "tavrel-screenshot: the notice was refused: %s\n",
                                 qPrintable(answer.error().message()));
                } else {
                    shownId_ = answer.value();
                    shownCapture_ = capture;
                    acted_ = false;
                }
                call->deleteLater();
            });
    return true;
}

void CaptureNotice::watchActions() {
    if (watching_) {
        return;
    }
    watching_ = QDBusConnection::sessionBus().connect(kService, kPath, kService,
                                                      QStringLiteral("ActionInvoked"), this,
                                                      SLOT(actionInvoked(uint, QString)));
}

void CaptureNotice::actionInvoked(uint id, const QString& action) {
    // Other programs' notices come through the same signal, and GNOME's shell
    // sends a click on a notice twice: one notice opens one thing once.
    if (id == 0 || id != shownId_ || shownCapture_.isEmpty() || acted_) {
        return;
    }
    if (action == QLatin1String("default")) {
        acted_ = true;
        QDesktopServices::openUrl(QUrl::fromLocalFile(shownCapture_));
    } else if (action == kOpenFolderAction) {
        acted_ = true;
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(shownCapture_).absolutePath()));
    }
}

} // namespace tavrel::app
