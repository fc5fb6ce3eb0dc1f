/*
 * Checks the window's saving commands through its menu actions and buttons: the TLM report and CSV
 * export of the open loading, the screenshot button, and the Info window. Each test builds
 * numbered logs in the fixture's temporary folder, opens them with OpenLogs, triggers a command,
 * and then reads back the status line and the bytes on disk. Outputs are expected beside the last
 * log that was actually read, and screenshots in the folder given to SetImageFolder. A failed
 * write or a failed file choice must leave earlier files as they were and must never be reported
 * as written.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "channel_grid.h"
#include "info_window.h"
#include "log_opening.h"
#include "saving_commands.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using SavingCommandsTest = WindowTest;

// Reads the whole file, or returns an empty array when it cannot be opened, so a missing output
// simply compares unequal to any non-empty expectation.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// With nothing opened, both menu commands and the Command1 button answer "no input file". The
// status is cleared before each trigger so that a message left by the previous command cannot pass
// the check, and the empty folder shows nothing was written.
TEST_F(SavingCommandsTest, EveryCommandNeedsALogFirst) {
    for (QAction* action : {form->ui().WriteTLMFile, form->ui().WriteCSVFile}) {
        form->SetStatus(QString());
        action->trigger();
        EXPECT_EQ(Status(), "no input file") << action->text().toStdString();
    }
    form->SetStatus(QString());
    QTest::mouseClick(form->ui().Command1, Qt::LeftButton);
    EXPECT_EQ(Status(), "no input file");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(SavingCommandsTest, ReportShowsTheBeaconOnViewAndCsvEveryBeacon) {
    // Beacons numbered 41 to 43; one arrow click moves the view from the first to the second.
    const QString log = Log("pass1.kss", NumberedLog(41, 3));
    OpenLogs({log});
    ClickScrollArrow(true);
    ASSERT_EQ(Position(), "#2 / 3");

    form->ui().WriteTLMFile->trigger();
    const QString tlm = folder.PathOf("pass1.tlm");
    EXPECT_EQ(Status(), tlm + " has been written");
    EXPECT_EQ(form->saving().TlmPath(), tlm.toStdString());
    const QList<QByteArray> lines = FileBytes(tlm).split('\n');
    // Banner, rule, empty line, three beacons, empty line, then the table.
    ASSERT_GE(lines.size(), 8 + 51);
    // Index 3 is the first beacon after the banner, rule and empty line, so it starts with beacon
    // 41's stamp.
    EXPECT_TRUE(lines[3].startsWith(QByteArray::fromStdString(StampOf(41)) + " | "));
    EXPECT_TRUE(lines[8].startsWith("TX Count                        "));
    // The report lists all three beacons but its table holds the viewed one: the second beacon
    // carries 42, left-aligned in a ten-character field.
    EXPECT_EQ(lines[8].mid(56 + 32, 10), "42        ") << "RXCount of beacon 2";

    form->ui().WriteCSVFile->trigger();
    const QString csv = folder.PathOf("pass1.csv");
    EXPECT_EQ(Status(), csv + " has been written");
    const QList<QByteArray> rows = FileBytes(csv).split('\n');
    ASSERT_EQ(rows.size(), 5);  // header, three beacons, nothing after the last CR LF
    EXPECT_TRUE(rows[0].startsWith("Phase;Beacon Count;TX Count;RXCount;CDH 1.5V;"));
    // Field 3 of a semicolon-split row is RXCount by the header, and row 3 is the third beacon, so
    // the value is 43.
    EXPECT_EQ(rows[3].split(';').value(3), "43");
}

TEST_F(SavingCommandsTest, AFailedWriteIsNeverReportedAsWritten) {
    // Directories stand at both output paths, so each write fails; TlmPath staying empty shows a
    // failed report is not remembered as the last one written.
    OpenLogs({Log("pass1.kss", NumberedLog(1, 2))});
    // A folder stands where the report and the CSV file would go.
    std::filesystem::create_directory(folder.path() / "pass1.tlm");
    std::filesystem::create_directory(folder.path() / "pass1.csv");
    for (QAction* action : {form->ui().WriteTLMFile, form->ui().WriteCSVFile}) {
        action->trigger();
        EXPECT_TRUE(Status().startsWith("could not write " + folder.PathOf("pass1.")))
            << Status().toStdString();
        EXPECT_FALSE(Status().contains("has been written"));
    }
    EXPECT_TRUE(form->saving().TlmPath().empty());
}

// The third log is itself named a.tlm, so the report's plain name would land on a log of the
// loading; the report must go to a.tlm.tlm and the log's bytes must stay as they were.
TEST_F(SavingCommandsTest, NoOutputIsNamedOverALogTheBatchDidNotReach) {
    const QString a = Log("a.kss", NumberedLog(1, 2));
    const QString b = Log("a.lst", NumberedLog(3, 1));
    const QString tlmLog = Log("a.tlm", NumberedLog(5, 1));
    const QByteArray log = FileBytes(tlmLog);
    // Stopped as the window is closed: before a.lst, so the batch never reaches a.tlm.
    whileEventsRun = [&](int run) {
        // The fixture calls this hook with a count of event runs while logs open; stopping on the
        // second run leaves only a.kss read, hence two beacons and an unreached last log.
        if (run == 2) {
            form->opening().RequestStop();
        }
    };
    OpenLogs({a, b, tlmLog});
    ASSERT_EQ(loading.BeaconCount(), 2);
    ASSERT_FALSE(loading.Logs().back().reached);

    form->ui().WriteTLMFile->trigger();
    EXPECT_EQ(Status(), folder.PathOf("a.tlm.tlm") + " has been written");
    EXPECT_EQ(FileBytes(tlmLog), log);
}

TEST_F(SavingCommandsTest, OutputsAreNamedAfterTheLastLogThatWasRead) {
    // Each case opens a and b plus an unreadable third log (c.kss does not exist, d.kss is a
    // folder), so four beacons load and every output is named after b, the last log that was read.
    const QString a = Log("a.kss", NumberedLog(1, 2));
    const QString b = Log("b.kss", NumberedLog(3, 2));
    std::filesystem::create_directory(folder.path() / "shots");
    form->saving().SetImageFolder((folder.path() / "shots").string() + "/");
    // A folder cannot be read as a log.
    std::filesystem::create_directory(folder.path() / "d.kss");
    // Kept in a variable because two cases write the report.
    const std::function<void()> tlm = [&] { form->ui().WriteTLMFile->trigger(); };
    struct Case {
        const char* unreadable;  // the last log of the loading
        std::function<void()> write;
        const char* written;
    };
    const Case cases[] = {
        {"c.kss", tlm, "b.tlm"},
        {"c.kss", [&] { form->ui().WriteCSVFile->trigger(); }, "b.csv"},
        {"c.kss", [&] { QTest::mouseClick(form->ui().Command1, Qt::LeftButton); }, "shots/b.png"},
        {"d.kss", tlm, "b.tlm"},
    };
    for (const Case& c : cases) {
        // The loading is opened anew for each case, so every case starts from the same four
        // beacons.
        OpenLogs({a, b, folder.PathOf(c.unreadable)});
        ASSERT_EQ(loading.BeaconCount(), 4);
        c.write();
        const QString written = folder.PathOf(c.written);
        EXPECT_TRUE(QFile::exists(written)) << c.written;
        EXPECT_TRUE(Status().startsWith(written)) << Status().toStdString();
        // Removing the output after each case makes the next case prove it wrote its own file.
        QFile::remove(written);
    }
}

TEST_F(SavingCommandsTest, NoOutputWhenNoLogOfTheLoadingWasRead) {
    for (QAction* action : {form->ui().WriteTLMFile, form->ui().WriteCSVFile}) {
        // The only log of the loading is absent, so nothing is read and both commands see no
        // input.
        OpenLogs({folder.PathOf("absent.kss")});
        action->trigger();
        EXPECT_EQ(Status(), "no input file") << action->text().toStdString();
    }
    // Neither command may create a file named after the absent log.
    EXPECT_FALSE(QFile::exists(folder.PathOf("absent.tlm")));
    EXPECT_FALSE(QFile::exists(folder.PathOf("absent.csv")));
}

TEST_F(SavingCommandsTest, AfterAFailedChoiceNoReportReplacesTheLastOne) {
    OpenLogs({Log("pass1.kss", NumberedLog(1, 2))});
    // A first report is written and kept, to be compared after the failed choice.
    form->ui().WriteTLMFile->trigger();
    const QByteArray report = FileBytes(folder.PathOf("pass1.tlm"));
    ASSERT_FALSE(report.isEmpty());

    // A failed file choice leaves no input, so the second trigger must not replace pass1.tlm.
    OpenWithOutcome(ChooserResult::Outcome::Failed);
    form->ui().WriteTLMFile->trigger();
    EXPECT_EQ(Status(), "no input file");
    EXPECT_EQ(FileBytes(folder.PathOf("pass1.tlm")), report);
}

TEST_F(SavingCommandsTest, ScreenshotIsATransparentIndexedPngOfTheClientArea) {
    OpenLogs({Log("kss_pass1.kss", NumberedLog(1, 5))});
    std::filesystem::create_directory(folder.path() / "shots");
    form->saving().SetImageFolder((folder.path() / "shots").string() + "/");

    // The picture is taken as the window stands: no event (a read, a frame) runs inside it.
    bool eventRan = false;
    // A zero-delay timer queued before the signal would fire if the screenshot let events run;
    // eventRan staying false shows the picture was taken without doing so.
    QTimer::singleShot(0, form.get(), [&] { eventRan = true; });
    emit form->screenshotRequested();
    EXPECT_FALSE(eventRan) << "an event ran inside the screenshot";
    EXPECT_TRUE(form->ui().MenuFileOpen->isEnabled());
    // The kss prefix of the log name becomes png in the picture's name, and no bmp_pass1.bmp is
    // left in the folder afterwards.
    const QString png = folder.PathOf("shots/png_pass1.png");
    EXPECT_EQ(Status(), png + " converted and saved");
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_FALSE(QFile::exists(folder.PathOf("shots/bmp_pass1.bmp")));
    // Check1 and Command1 must be visible again once the picture is taken.
    EXPECT_TRUE(form->ui().Check1->isVisible());
    EXPECT_TRUE(form->ui().Command1->isVisible());

    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), form->ui().client->size());
    // An indexed picture has a palette of one to 256 colours.
    EXPECT_GT(picture.colorCount(), 0);
    EXPECT_LE(picture.colorCount(), 256);
    // The gap left of the spacecraft label is window background; the yellow box is not.
    EXPECT_EQ(qAlpha(picture.pixel(4, 250)), 0);
    // "S" is not in the picture: its place shows only background.
    const QRect button(form->ui().Command1->mapTo(form->ui().client, QPoint(0, 0)),
                       form->ui().Command1->size());
    // Every pixel inside the button's rectangle, mapped into client coordinates, must be fully
    // transparent.
    for (int y = button.top(); y <= button.bottom(); ++y) {
        for (int x = button.left(); x <= button.right(); ++x) {
            ASSERT_EQ(qAlpha(picture.pixel(x, y)), 0) << x << "," << y;
        }
    }
    // The selected value box keeps its light yellow (most of its pixels; its text is dark).
    const QLineEdit* box = form->grid().Text1[3];
    const QRect boxPlace(box->mapTo(form->ui().client, QPoint(0, 0)), box->size());
    int yellow = 0;
    for (int y = boxPlace.top(); y <= boxPlace.bottom(); ++y) {
        for (int x = boxPlace.left(); x <= boxPlace.right(); ++x) {
            // Counts pixels of exactly light yellow; more than half of the box must be that
            // colour, allowing for its dark text.
            yellow += picture.pixel(x, y) == qRgb(255, 255, 192);
        }
    }
    EXPECT_GT(yellow, boxPlace.width() * boxPlace.height() / 2);
}

TEST_F(SavingCommandsTest, AScreenshotThatCannotBeSavedSaysSoAndRestoresTheControls) {
    OpenLogs({Log("pass1.kss", NumberedLog(1, 1))});
    // The image folder does not exist, so saving the picture fails.
    form->saving().SetImageFolder((folder.path() / "missing").string() + "/");
    form->SetStatus(QString());

    QTest::mouseClick(form->ui().Command1, Qt::LeftButton);
    // Exactly one Information message titled Error, naming the bmp path it could not write.
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].title, "Error");
    EXPECT_EQ(messages->shown[0].icon, QMessageBox::Information);
    EXPECT_TRUE(messages->shown[0].text.contains(folder.PathOf("missing/pass1.bmp")));
    EXPECT_FALSE(Status().contains("saved"));
    // The controls come back even though saving failed.
    EXPECT_TRUE(form->ui().Check1->isVisible());
    EXPECT_TRUE(form->ui().Command1->isVisible());
}

TEST_F(SavingCommandsTest, InfoIsOneWindowWithTheVersion) {
    form->ui().MnuInfo->trigger();
    Info* info = form->saving().info();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    // The version text must match exactly.
    EXPECT_EQ(info->Label2->text(), "Version 0.4    (28 July 2017)");
    // 650 x 307, or wider where the font needs more room.
    EXPECT_GE(info->width(), 650);
    EXPECT_GE(info->height(), 307);

    form->ui().MnuInfo->trigger();
    // A second trigger brings back the same window instead of making another one.
    EXPECT_EQ(form->saving().info(), info);
    EXPECT_EQ(form->findChildren<Info*>().size(), 1);

    info->close();
    // Closing leaves a deletion pending; flushing deferred deletions lets info() be checked after
    // the window is gone, and it must then be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->saving().info(), nullptr);
    // With the old window gone, the menu makes and shows a new one.
    form->ui().MnuInfo->trigger();
    ASSERT_NE(form->saving().info(), nullptr);
    EXPECT_TRUE(form->saving().info()->isVisible());
}

// The program has no homepage or e-mail address (the README names none): the About window
// names none either, and leads nowhere.
TEST_F(SavingCommandsTest, AboutNamesNoHomepageOrMailAndEscapeClosesIt) {
    form->ui().MnuInfo->trigger();
    Info* info = form->saving().info();
    ASSERT_NE(info, nullptr);
    const QStringList unknown = {
        "homepage", "home page", "e-mail", "email", "mail:", "@", "http", "www.", "see README"};
    // Every label is checked against every word, case-insensitively, with the label's object name
    // traced on failure.
    for (const QLabel* label : info->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->objectName().toStdString());
        for (const QString& word : unknown) {
            EXPECT_FALSE(label->text().contains(word, Qt::CaseInsensitive))
                << label->text().toStdString();
        }
        // Plain text and no external links, so no label can open anything.
        EXPECT_NE(label->textFormat(), Qt::RichText);
        EXPECT_FALSE(label->openExternalLinks());
    }
    EXPECT_EQ(info->Label4->text(), "README.md, man hkdecoder");

    // Escape hides the window, and after the deferred deletion info() is null again.
    QTest::keyClick(info, Qt::Key_Escape);
    EXPECT_FALSE(info->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->saving().info(), nullptr);
}

}  // namespace
}  // namespace hk::uitest
