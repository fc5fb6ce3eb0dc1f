#include <gtest/gtest.h>

#include <QDir>

#include "program_info.h"
#include "window_arguments.h"

namespace hk {
namespace {

TEST(WindowArguments, LogsHelpVersionAndBadUsage) {
    const QString here = QDir::currentPath() + QLatin1Char('/');
    struct Case {
        QStringList arguments;  // after the program name
        QStringList logs;
        bool help = false;
        bool version = false;
        bool bad = false;
    };
    const Case cases[] = {
        {.arguments = {}, .logs = {}},
        {.arguments = {"b.kss", "/data/a.kss"}, .logs = {here + "b.kss", "/data/a.kss"}},
        {.arguments = {"-"}, .logs = {here + "-"}},
        {.arguments = {"--version"}, .logs = {}, .version = true},
        {.arguments = {"-h"}, .logs = {}, .help = true},
        {.arguments = {"pass1.kss", "--help"}, .logs = {here + "pass1.kss"}, .help = true},
        {.arguments = {"--", "-x.kss", "--version"}, .logs = {here + "-x.kss", here + "--version"}},
        {.arguments = {"--frobnicate", "a.kss"}, .logs = {here + "a.kss"}, .bad = true},
        // Qt's own options, seen before Qt has taken them out, spell no option of ours.
        {.arguments = {"-platformpluginpath", "/p", "-reverse", "--version"},
         .logs = {"/p"},
         .version = true,
         .bad = true},
    };
    for (const Case& c : cases) {
        const QString label = c.arguments.join(QLatin1Char(' '));
        const WindowArguments parsed =
            ParseWindowArguments(QStringList{QStringLiteral("hkdecoder")} + c.arguments);
        EXPECT_EQ(parsed.logs, c.logs) << label.toStdString();
        EXPECT_EQ(parsed.help, c.help) << label.toStdString();
        EXPECT_EQ(parsed.version, c.version) << label.toStdString();
        EXPECT_EQ(!parsed.error.isEmpty(), c.bad) << label.toStdString();
    }
}

TEST(WindowArguments, ConnectAndRecordAtStart) {
    const QString here = QDir::currentPath() + QLatin1Char('/');
    struct Case {
        QStringList arguments;  // after the program name
        std::string host = {};  // empty: not connecting
        std::uint16_t port = 0;
        QString recordFolder = {};
        QString error = {};  // a part of the message; empty: none
    };
    const Case cases[] = {
        {.arguments = {"--connect", "localhost:8001"}, .host = "localhost", .port = 8001},
        {.arguments = {"--connect=[::1]:8100", "--record", "/srv/kiss"},
         .host = "::1",
         .port = 8100,
         .recordFolder = "/srv/kiss"},
        {.arguments = {"--record=logs", "--connect", "tnc:1"},
         .host = "tnc",
         .port = 1,
         .recordFolder = here + "logs"},
        {.arguments = {"--connect", "localhost"}, .error = "--connect needs HOST:PORT, not"},
        {.arguments = {"--connect", "localhost:0"}, .error = "a port from 1 to 65535"},
        {.arguments = {"--connect", ":8001"}, .error = "a port from 1 to 65535"},
        {.arguments = {"--connect"}, .error = "--connect"},
        {.arguments = {"--record", "/srv/kiss"}, .error = "it needs --connect"},
        {.arguments = {"--connect", "tnc:8001", "--record="}, .error = "--record needs a value"},
        {.arguments = {"--connect", "tnc:8001", "a.kss"}, .error = "no LOG can be opened"},
    };
    for (const Case& c : cases) {
        const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
        const WindowArguments parsed =
            ParseWindowArguments(QStringList{QStringLiteral("hkdecoder")} + c.arguments);
        EXPECT_TRUE(parsed.error.contains(c.error)) << label << ": " << parsed.error.toStdString();
        EXPECT_EQ(parsed.error.isEmpty(), c.error.isEmpty()) << label;
        if (!c.error.isEmpty()) {
            continue;
        }
        ASSERT_TRUE(parsed.connect.has_value()) << label;
        EXPECT_EQ(parsed.connect->host, c.host) << label;
        EXPECT_EQ(parsed.connect->port, c.port) << label;
        EXPECT_EQ(parsed.recordFolder, c.recordFolder) << label;
    }
    EXPECT_FALSE(ParseWindowArguments({QStringLiteral("hkdecoder"), "a.kss"}).connect);
}

TEST(WindowArguments, VersionAndUsageTexts) {
    EXPECT_EQ(WindowVersionText().toStdString(),
              std::string("hkdecoder ") + kProgramVersion + "\n");
    for (const char* text : {"Usage: hkdecoder [options] [LOG...]", "--help", "--version",
                             "--connect HOST:PORT", "--record FOLDER", "Exit status"}) {
        EXPECT_TRUE(WindowUsageText().contains(QLatin1String(text))) << text;
    }
}

}  // namespace
}  // namespace hk
