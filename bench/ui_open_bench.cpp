// Opens one receive log in the window, as File > Open Kissfile does, and prints how long the
// opening took until the window showed the loading. Run under /usr/bin/time -f %M for the
// window's peak memory: bench/batch_speed.sh does both.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "form1.h"
#include "loading.h"
#include "log_opening.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: ui_open_bench LOG\n", stderr);
        return 2;
    }
    hk::Loading loading;
    hk::Form1 form(loading);
    form.InitChannelLabels();
    form.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    form.OpenLogsAtStart({QString::fromLocal8Bit(argv[1])});
    // The opening reads on from the event loop, one slice a turn.
    while (form.opening().Running()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QApplication::processEvents();
    std::printf("%.3f s to open and show %d beacons\n", timer.nsecsElapsed() / 1e9,
                loading.BeaconCount());
    return 0;
}
