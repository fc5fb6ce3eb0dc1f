#include "window_arguments.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "program_info.h"

namespace hk {

WindowArguments ParseWindowArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-platform"); read as letters they could
    // spell "-h".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);

    WindowArguments result;
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
    }
    result.help = parser.isSet(help);
    result.version = parser.isSet(version);
    for (const QString& log : parser.positionalArguments()) {
        result.logs.append(QFileInfo(log).absoluteFilePath());
    }
    return result;
}

QString WindowUsageText() {
    return QStringLiteral(R"(Usage: hkdecoder [options] [LOG...]

Shows the housekeeping beacons of Perivane and Velmorra in KISS receive logs.
The logs named are opened at start as one loading, in alphabetical order, as
if chosen in File > Open Kissfile.

Options:
  -h, --help     this text
  --version      the program's version
  --             every argument after it is a log, also one that starts
                 with "-"

Qt's own options (-platform NAME, -style NAME, ...) are understood too.

Exit status: 0 when the window is closed, 2 bad usage.
)");
}

QString WindowVersionText() {
    return QStringLiteral("hkdecoder ") + QString::fromLatin1(kProgramVersion) + QLatin1Char('\n');
}

}  // namespace hk
