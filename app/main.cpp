#include "app/frm_main.h"
#include "platform/display.h"
#include "ui/program_info.h"

#include <QApplication>
#include <cstdlib>
#include <malloc.h>

int main(int argc, char** argv) {
    // The image library encodes on worker threads, and glibc gives each new
    // thread an arena of its own; in a program that stays resident those
    // arenas keep the memory of past captures. Captures are one at a time,
    // so one arena costs no speed. A user's own setting wins.
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr) {
        mallopt(M_ARENA_MAX, 1);
    }

    // The image library loads its optional loader modules (ImageMagick,
    // poppler, HEIF, JPEG XL, OpenSlide) from below its home folder, which
    // costs the first capture some 20 ms and their memory for the whole run;
    // the program only writes, with savers the library has built in. Pointing
    // its home at the program folder, where no modules are, skips them. Set
    // here, while no other thread can read the environment.
    if (const auto folder = tavrel::ui::ProgramFolder()) {
        ::setenv("VIPSHOME", folder->c_str(), 0);
    }

    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Tavrel Screenshot"));
    // Hidden in the notification area the program has no window open; only
    // closing the main window ends it.
    application.setQuitOnLastWindowClosed(false);

    tavrel::app::frmMain window(tavrel::platform::ConnectDisplay());
    if (!window.Load()) {
        return 1;
    }
    return application.exec();
}
