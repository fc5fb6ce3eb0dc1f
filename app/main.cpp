#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "form1.h"
#include "loading.h"
#include "start_up.h"
#include "window_arguments.h"

int main(int argc, char* argv[]) {
    QStringList given;
    for (int i = 0; i < argc; ++i) {
        given.append(QString::fromLocal8Bit(argv[i]));
    }
    // Answered before the window system is reached, so that they work without a display.
    if (const hk::WindowArguments early = hk::ParseWindowArguments(given);
        early.help || early.version) {
        std::fputs(qPrintable(early.help ? hk::WindowUsageText() : hk::WindowVersionText()),
                   stdout);
        return 0;
    }
    QApplication app(argc, argv);
    // Qt has taken its own options out by now.
    const hk::WindowArguments arguments = hk::ParseWindowArguments(QApplication::arguments());
    if (!arguments.error.isEmpty()) {
        std::fputs(qPrintable(QStringLiteral("hkdecoder: ") + arguments.error +
                              QStringLiteral("\n\n") + hk::WindowUsageText()),
                   stderr);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("hkdecoder"));

    hk::Loading loading;
    hk::Form1 form(loading);
    hk::StartUp(form, QCoreApplication::applicationDirPath());
    form.show();

    if (arguments.connect) {
        const hk::ServerAddress server = *arguments.connect;
        const QString folder = arguments.recordFolder;
        // From the running event loop, as the day's log is read in slices of it.
        QTimer::singleShot(0, &form,
                           [&form, server, folder] { hk::ConnectAtStart(form, server, folder); });
    }
    const QStringList logs = arguments.logs;
    if (!logs.isEmpty()) {
        // Opened from the running event loop, so that closing the window mid-way ends the program.
        QTimer::singleShot(0, &form, [&form, logs] { form.OpenLogsAtStart(logs); });
    }
    return QApplication::exec();
}
