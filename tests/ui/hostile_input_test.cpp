/*
 * Feeds the window inputs it must survive: odd or unreadable logs, a pipe among the logs, conf.ini
 * files that are folders, pipes, links, binary or huge, and paths tens of thousands of characters
 * long. Each test builds its input in the fixture's temporary folder, drives the window through
 * the fixture's helpers, and then checks the status line or the shown message. That text must be
 * one line, within the length limit, and keep the file name and the reason. Logs are compared byte
 * for byte before and after opening, and no dialog may appear where the status line is meant to
 * speak.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <optional>

#include "elided_text.h"
#include "form1.h"
#include "hostile_logs.h"
#include "one_line_text.h"
#include "saving_commands.h"
#include "start_up.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using namespace std::string_literals;
using HostileInputTest = WindowTest;

// The status line's form of a path: one line, whatever the name holds.
QString Shown(const QString& path) {
    // Native separators first, then OneLineText, so the expected text is built the same way the
    // window shows a path.
    return QString::fromStdString(OneLineText(QDir::toNativeSeparators(path).toStdString()));
}

std::optional<std::string> BytesIfRegular(const std::string& path) {
    // Links and anything that is not a regular file give nullopt, so the test never reads from a
    // pipe or through a link to a device. For those, the before-and-after check compares nullopt
    // with nullopt.
    if (std::filesystem::is_symlink(path) || !std::filesystem::is_regular_file(path)) {
        return std::nullopt;
    }
    return testkit::ReadBytes(path);
}

TEST_F(HostileInputTest, LogsAreReadOrPassedOverWithTheReasonOnOneLine) {
    for (const testkit::HostileLog& row : testkit::HostileLogs()) {
        // Rows the window cannot name by a path are left out of this test.
        if (!row.windowCanName) {
            continue;
        }
        const std::string path = (folder.path() / row.fileName).string();
        if (row.make) {
            row.make(path);
        }
        // Taken before opening so the check after it can tell whether opening changed the log.
        const std::optional<std::string> logBytes = BytesIfRegular(path);
        const QString log = QFile::decodeName(path.c_str());

        OpenLogs({log});
        QString expected = Shown(log);
        // The reasons are checked in this order: a pipe, then a read error, then a log read to its
        // end with no frame. Any other log shows its path alone.
        if (row.isPipe) {
            expected += " is not a regular file";
        } else if (!row.readError.empty()) {
            expected += " could not be read: " + QString::fromStdString(row.readError);
        } else if (loading.Logs().front().result.counts.frames == 0) {
            // Read to its end, a log without a single frame is said to have none.
            expected = "no KISS frames in " + expected;
        }
        EXPECT_EQ(Status(), expected) << row.what;
        EXPECT_FALSE(Status().contains(QLatin1Char('\n'))) << row.what;
        EXPECT_EQ(BytesIfRegular(path), logBytes) << row.what << ": the log itself changed";
        EXPECT_TRUE(messages->shown.empty()) << row.what;
        // Each row's file is removed so the next row starts without it.
        std::filesystem::remove_all(path);
    }
}

TEST_F(HostileInputTest, APipeAmongTheLogsIsPassedOverAndTheLoadingGoesOn) {
    const QString a = Log("a.kss", NumberedLog(1, 2));
    const QString pipe = folder.PathOf("b.kss");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString c = Log("c.kss", NumberedLog(11, 3));
    QStringList statusAfterEachLog;
    // Called while events run during the loading. At each call the status holds the path of the
    // log being read, the pipe included.
    whileEventsRun = [&](int) { statusAfterEachLog.append(Status()); };

    OpenLogs({a, pipe, c});
    EXPECT_EQ(loading.BeaconCount(), 5);
    EXPECT_EQ(statusAfterEachLog, (QStringList{a, pipe, c}));
    EXPECT_EQ(Status(), "3 logs: 2 read (5 beacons); 1 not read: b.kss (not a regular file)");

    // Opened alone, the pipe gets its own status line and leaves no beacons.
    OpenLogs({pipe});
    EXPECT_EQ(Status(), pipe + " is not a regular file");
    EXPECT_EQ(loading.BeaconCount(), 0);
}

TEST_F(HostileInputTest, ConfIniThatCannotBeUsedGivesNoSettingsAndTheStatusLineSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(const std::string& conf)> make;
        bool buttonShown;
        std::optional<std::string> imageFolder;  // empty: the program folder
        QString status;
    };
    const QString notRead = "conf.ini not read: not a regular file";
    const Case cases[] = {
        {"a folder", [](const std::string& conf) { std::filesystem::create_directory(conf); }, true,
         std::nullopt, notRead},
        {"a pipe", [](const std::string& conf) { mkfifo(conf.c_str(), 0600); }, true, std::nullopt,
         notRead},
        {"a link to an endless device",
         [](const std::string& conf) { std::filesystem::create_symlink("/dev/zero", conf); }, true,
         std::nullopt, notRead},
        {"binary bytes",
         [](const std::string& conf) { testkit::WriteBytes(conf, "\xC0\x00\xFF=\r\r"s); }, true,
         std::nullopt, ""},
        {"huge",
         [](const std::string& conf) {
             // One MiB of '#' pushes SCREENSHOT = NO past the 64 KiB that is read. Only IMAGE_PATH
             // counts, so the button stays shown.
             testkit::WriteBytes(
                 conf, "IMAGE_PATH = /srv/\n" + std::string(1 << 20, '#') + "\nSCREENSHOT = NO\n");
         },
         true, "/srv/", "conf.ini read only up to 64 KiB: the rest is ignored"},
        {"a NUL byte in IMAGE_PATH",
         [](const std::string& conf) {
             // The s suffix makes a std::string that keeps the embedded NUL. SCREENSHOT = NO comes
             // before the NUL and still hides the button, while IMAGE_PATH is refused and the
             // folder stays the program's.
             testkit::WriteBytes(conf, "SCREENSHOT = NO\nIMAGE_PATH = /srv/\0/x/\n"s);
         },
         false, std::nullopt, "conf.ini: IMAGE_PATH holds a NUL byte and is not used"},
    };
    for (const Case& c : cases) {
        const testkit::TempFolder program;
        c.make(program.Path("conf.ini"));
        // Cleared so that a case whose start-up says nothing shows an empty status rather than the
        // previous case's status.
        form->SetStatus(QString());
        StartUp(*form, QFile::decodeName(program.path().c_str()));

        EXPECT_EQ(form->ui().Command1->isVisible(), c.buttonShown) << c.what;
        EXPECT_EQ(form->saving().ImageFolder(), c.imageFolder.value_or(program.path() + "/"))
            << c.what;
        EXPECT_EQ(Status(), c.status) << c.what;
    }
}

TEST_F(HostileInputTest, LongPathsAreElidedWithTheFileNameAndReasonKept) {
    // A folder text far longer than any real path: only the shown text is at stake.
    const std::string deep = folder.path().string() + "/" + std::string(60000, 'd') + "/";
    const testkit::TempFolder program;
    testkit::WriteBytes(program.Path("conf.ini"), "IMAGE_PATH = " + deep + "\n");
    StartUp(*form, QFile::decodeName(program.path().c_str()));
    EXPECT_EQ(form->saving().ImageFolder(), deep);
    OpenLogs({Log("kss_pass1.kss", NumberedLog(1, 1))});

    // The button's message names an image path under the 60000-character folder. It must be cut to
    // kMaxShownTextLength with an ellipsis, while its end stays whole.
    QTest::mouseClick(form->ui().Command1, Qt::LeftButton);
    ASSERT_EQ(messages->shown.size(), 1u);
    const QString message = messages->shown[0].text;
    EXPECT_LE(message.size(), kMaxShownTextLength);
    EXPECT_TRUE(message.contains(QChar(0x2026))) << message.toStdString();
    EXPECT_TRUE(message.contains("dddd/bmp_pass1.bmp")) << message.toStdString();

    // A log under the same folder cannot be opened. The system's reason for the over-long name is
    // kept at the end of the shortened status.
    const QString missing = QFile::decodeName(deep.c_str()) + "pass2.kss";
    OpenLogs({missing});
    EXPECT_LE(Status().size(), kMaxShownTextLength);
    EXPECT_TRUE(Status().endsWith("dddd/pass2.kss could not be read: File name too long"))
        << Status().toStdString();
}

TEST_F(HostileInputTest, ElidingKeepsShortTextsAndCutsOnlyTheMiddle) {
    const QString shortText = "/data/pass1.kss could not be read: No such file or directory";
    EXPECT_EQ(ElidedText(shortText), shortText);
    // Cut to exactly kMaxShownTextLength, keeping text from both ends.
    const QString longText = QString(1000, 'a') + "/name.png";
    const QString elided = ElidedText(longText);
    EXPECT_EQ(elided.size(), kMaxShownTextLength);
    EXPECT_TRUE(elided.startsWith("aaa"));
    EXPECT_TRUE(elided.endsWith("aaa/name.png"));
}

}  // namespace
}  // namespace hk::uitest
