#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "form1.h"
#include "loading.h"
#include "start_up.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hkdecoder"));

    hk::Loading loading;
    hk::Form1 form(loading);
    hk::StartUp(form, QCoreApplication::applicationDirPath());
    form.show();

    QStringList logs;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        logs.append(QFileInfo(argument).absoluteFilePath());
    }
    if (!logs.isEmpty()) {
        // Opened from the running event loop, so that closing the window mid-way ends the program.
        QTimer::singleShot(0, &form, [&form, logs] { form.OpenLogsAtStart(logs); });
    }
    return QApplication::exec();
}
