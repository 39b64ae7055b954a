// mbbench_startfloor: the floor of a host's start, a bare Qt program that shows one window.
//
//   mbbench_startfloor
//
// The application made, one window with a line of text shown until it is exposed (on the
// offscreen or the real screen), then the program ends: what any Qt program pays to show a
// window, and what a host pays before the library does anything. Linked with Qt Widgets only.
// Prints the milliseconds from the start of main to the window exposed. Timed as a whole
// process against mbbench_start, in turn.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <clocale>

#include <cstdio>

int main(int argc, char **argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // figures with a decimal point whatever the locale
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Movimento Bancário por Conta Contábil"), &window));
    window.resize(400, 300);
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("window shown %.1f ms\n", clock.nsecsElapsed() / 1e6);
    return 0;
}
