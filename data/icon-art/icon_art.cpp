// Draws the program's icon at the sizes desktops look for, as the icon theme
// lays them out: icon_art <folder> writes <folder>/<N>x<N>/apps/<name>.png.
#include "app/program_icon_art.h"

#include <QDir>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_art <icon theme folder> <icon name>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        if (!QDir().mkpath(folder) || !tavrel::app::DrawProgramIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "icon_art: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
