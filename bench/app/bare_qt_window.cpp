// The smallest Qt Widgets program with a window: what the benchmark compares
// the program's start, memory and idle behaviour with.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(550, 405);
    window.show();
    return application.exec();
}
