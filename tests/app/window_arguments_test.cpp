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

TEST(WindowArguments, VersionAndUsageTexts) {
    EXPECT_EQ(WindowVersionText().toStdString(),
              std::string("hkdecoder ") + kProgramVersion + "\n");
    for (const char* text :
         {"Usage: hkdecoder [options] [LOG...]", "--help", "--version", "Exit status"}) {
        EXPECT_TRUE(WindowUsageText().contains(QLatin1String(text))) << text;
    }
}

}  // namespace
}  // namespace hk
