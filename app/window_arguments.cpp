/*
 * Turns the window's command line into a WindowArguments. The Qt strings become local 8-bit bytes
 * for a CommandLine parser, which is told the options and the rules between them before it parses.
 * After parsing, log paths and the record folder are made absolute against the current folder, and
 * the --connect text is checked last. A parse error returns early, with only the logs filled in
 * besides the error. The usage and version texts live here so that main can print them before the
 * window system starts.
 */
#include "window_arguments.h"

#include <QFileInfo>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "program_info.h"

namespace hk {

namespace {

// Local 8-bit encoding, so that Text turns each piece back into the same QString.
std::vector<std::string> Bytes(const QStringList& texts) {
    std::vector<std::string> bytes;
    for (const QString& text : texts) {
        bytes.push_back(text.toLocal8Bit().toStdString());
    }
    return bytes;
}

QString Text(const std::string& bytes) { return QString::fromLocal8Bit(bytes); }

// The server of --connect, or what is wrong with it.
QString ReadServer(const std::string& text, WindowArguments& result) {
    // The parsed address carries either a fault or an address; only the fault is looked at first.
    const ParsedServerAddress server = ParseServerAddress(text);
    if (server.fault) {
        // A missing port gets its own message, and every other fault gets the port-range message.
        return *server.fault == ServerAddressFault::NoPort
                   ? QStringLiteral("--connect needs HOST:PORT, not \"%1\"").arg(Text(text))
                   : QStringLiteral(
                         "--connect needs HOST:PORT with a port from 1 to 65535, not \"%1\"")
                         .arg(Text(text));
    }
    // Set only when no fault was found, so a bad --connect leaves connect empty.
    result.connect = server.address;
    return {};
}

}  // namespace

WindowArguments ParseWindowArguments(const QStringList& arguments) {
    WindowArguments result;
    std::vector<std::string> logs;
    std::optional<std::string> connect;
    std::optional<std::string> record;

    CommandLine line;
    // -h and --help are two spellings that set the same flag.
    line.Flag("-h,--help", result.help);
    line.Flag("--version", result.version);
    const auto logOption = line.Positionals("LOG", logs);
    const auto connectOption = line.Value("--connect", connect);
    const auto recordOption = line.Value("--record", record);
    // Either rule breaking makes Parse fail, and its FailureText becomes the error below.
    line.Needs(recordOption, connectOption,
               "--record records what --connect receives: it needs --connect");
    line.Excludes(connectOption, logOption,
                  "--connect shows what the server sends: no LOG can be opened with it");

    // Qt's own options are single-dash words ("-platform"): never letters of ours, as "-h".
    const std::string error = FailureText(line.Parse(Bytes(arguments.mid(1))));
    // Done before the error check, so logs are absolute even when usage is bad.
    for (const std::string& log : logs) {
        result.logs.append(QFileInfo(Text(log)).absoluteFilePath());
    }
    result.error = Text(error);
    // An error here leaves recordFolder empty and connect unset.
    if (!result.error.isEmpty()) {
        return result;
    }
    if (record) {
        result.recordFolder = QFileInfo(Text(*record)).absoluteFilePath();
    }
    if (connect) {
        // Only reached with no parse error, so the server's message is the only error this can put
        // in place.
        result.error = ReadServer(*connect, result);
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
