#include "window_arguments.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "program_info.h"

namespace hk {

namespace {

// --connect and --record into the result; what is wrong with them, or "".
QString ReadLiveArguments(const QCommandLineParser& parser, const QCommandLineOption& connect,
                          const QCommandLineOption& record, WindowArguments& result) {
    if (parser.isSet(record)) {
        const QString folder = parser.value(record);
        if (!parser.isSet(connect)) {
            return QStringLiteral("--record records what --connect receives: it needs --connect");
        }
        if (folder.isEmpty()) {
            return QStringLiteral("--record needs a FOLDER");
        }
        result.recordFolder = QFileInfo(folder).absoluteFilePath();
    }
    if (!parser.isSet(connect)) {
        return {};
    }
    const QString text = parser.value(connect);
    const ParsedServerAddress server = ParseServerAddress(text.toStdString());
    if (server.fault) {
        return *server.fault == ServerAddressFault::NoPort
                   ? QStringLiteral("--connect needs HOST:PORT, not \"%1\"").arg(text)
                   : QStringLiteral(
                         "--connect needs HOST:PORT with a port from 1 to 65535, not \"%1\"")
                         .arg(text);
    }
    if (!result.logs.isEmpty()) {
        return QStringLiteral(
            "--connect shows what the server sends: no LOG can be opened with it");
    }
    result.connect = server.address;
    return {};
}

}  // namespace

WindowArguments ParseWindowArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-platform"); read as letters they could
    // spell "-h".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption connect(QStringLiteral("connect"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption record(QStringLiteral("record"), {}, QStringLiteral("FOLDER"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(connect);
    parser.addOption(record);

    WindowArguments result;
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
    }
    result.help = parser.isSet(help);
    result.version = parser.isSet(version);
    for (const QString& log : parser.positionalArguments()) {
        result.logs.append(QFileInfo(log).absoluteFilePath());
    }
    if (result.error.isEmpty()) {
        result.error = ReadLiveArguments(parser, connect, record, result);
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
  --connect HOST:PORT
                 connect to a KISS server at start, as File > Connect to
                 KISS Server… does (IPv6 addresses in brackets: [::1]:8001)
  --record FOLDER
                 with --connect: record into this folder, one receive log
                 per UTC day (default: the folder used last)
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
