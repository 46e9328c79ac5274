#include "app/program_icon.h"

#include "app/program_icon_art.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QPointer>

namespace tavrel::app {
namespace {

// The drawn icon, kept for the run by the application object, so that the
// window, the notification area and the about window share one drawing and
// its pictures go before the toolkit does.
class IconCache : public QObject {
  public:
    explicit IconCache(QObject* application) : QObject(application) {
        for (int size : {16, 22, 24, 32, 48, 64, 128}) {
            icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
        }
    }
    QIcon icon;
};

} // namespace

QIcon ProgramIcon() {
    static QPointer<IconCache> cache;
    if (cache == nullptr) {
        cache = new IconCache(QCoreApplication::instance());
    }
    return cache->icon;
}

} // namespace tavrel::app
