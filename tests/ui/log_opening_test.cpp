/*
 * Checks how the window opens KISS receive logs, from the chooser's answer to the status line.
 * Each test writes logs into a temporary folder and opens them through the fixture, whose chooser
 * answers with chosen paths or with an outcome such as Cancelled, TooLong or Failed. The opening
 * reads the files one after another into the shared loading store, a slice per turn of the event
 * loop. The whileEventsRun hook runs each time events run during an opening, so a test can record
 * the file being read, click controls, close the window or shorten a file between slices and
 * files. Afterwards the tests check the stored beacons, the status line built by OpeningSummary,
 * the position label, the cursor and which menu items are enabled.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "channel_chart.h"
#include "channel_grid.h"
#include "kiss_framing.h"
#include "kiss_reader.h"
#include "log_opening.h"
#include "opening_summary.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using LogOpeningTest = WindowTest;

// Keeps only the part after the last '/', so "/tmp/x/a.kss" gives "a.kss"; a path without a slash
// comes back whole.
QString FileName(const std::string& path) {
    return QString::fromStdString(path).section(QLatin1Char('/'), -1);
}

// Chosen as b, C, a, the logs are read in case-blind order a, b, C and stored in that order,
// starting at slot 1.
TEST_F(LogOpeningTest, ReadsTheChosenLogsAlphabeticallyIntoOneStore) {
    const QString b = Log("b.kss", NumberedLog(201, 2));
    const QString a = Log("a.kss", NumberedLog(101, 3));
    const QString c = Log("C.kss", NumberedLog(301, 1));
    QStringList readOrder;
    // Each time events run, the hook notes which file is being read, so readOrder shows the order
    // of reading.
    whileEventsRun = [&](int) { readOrder.append(FileName(InputPath())); };

    OpenLogs({b, c, a});
    EXPECT_EQ(readOrder, (QStringList{"a.kss", "b.kss", "C.kss"}));
    EXPECT_EQ(form->opening().SelectedFiles(), (QStringList{a, b, c}));
    ASSERT_EQ(loading.BeaconCount(), 6);
    // a.kss holds RX counts 101 to 103, b.kss 201 and 202, C.kss 301; read in that order, they
    // fill slots 1 to 6 with these values at channel 3.
    const double rxCounts[] = {101, 102, 103, 201, 202, 301};
    for (int slot = 1; slot <= 6; ++slot) {
        EXPECT_EQ(loading.Beacons()[slot].Values[3], rxCounts[slot - 1]) << slot;
    }
    // The input path is left on the last file read.
    EXPECT_EQ(FileName(InputPath()), "C.kss");
    EXPECT_EQ(Status(), "3 logs read (6 beacons)");
    EXPECT_EQ(Position(), "#1 / 6");
    EXPECT_EQ(ValueText(3), "101");
    // No busy cursor is left once the opening ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Case is ignored, so "A.kss" and "a.kss" compare equal and keep the order the dialog gave them,
// while "a1.kss" follows "a.kss" because it is longer with the same start.
TEST_F(LogOpeningTest, ListBoxOrderIgnoresCaseAndKeepsTheDialogsOrderOfEquals) {
    EXPECT_EQ(SortedAsListBox({"/l/b.kss", "/l/A.kss", "/l/a.kss", "/l/C.kss", "/l/a1.kss"}),
              (QStringList{"/l/A.kss", "/l/a.kss", "/l/a1.kss", "/l/b.kss", "/l/C.kss"}));
}

// A cancelled dialog reads the earlier choice again, after first emptying the store.
TEST_F(LogOpeningTest, CancellingReadsThePreviousChoiceAgainFromAnEmptyStore) {
    const QString a = Log("a.kss", NumberedLog(1, 4));
    const QString b = Log("b.kss", NumberedLog(11, 2));
    OpenLogs({b, a});
    // Moves the position to #2 and picks channel 20, so the test can see which of these the
    // re-read keeps.
    ClickScrollArrow(true);
    ClickOption(20);
    int reads = 0;
    whileEventsRun = [&](int) {
        ++reads;
        // Each file starts from the values the opening emptied.
        if (reads == 1) {
            // The first run comes before any beacon is stored, which shows the store was emptied
            // before a.kss was read.
            EXPECT_EQ(loading.BeaconCount(), 0);
            EXPECT_TRUE(ValueText(3).isEmpty());
        }
    };

    OpenWithOutcome(ChooserResult::Outcome::Cancelled);
    // One run per file in the earlier choice.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(loading.BeaconCount(), 6);
    // The position moved to #2 before the cancel survives the re-read, and #2 is a.kss's second
    // beacon with count 2, but the channel picked with ClickOption(20) goes back to 3.
    EXPECT_EQ(Position(), "#2 / 6");
    EXPECT_EQ(ValueText(3), "2");
    EXPECT_EQ(form->SelectedChannel(), 3);
    EXPECT_TRUE(messages->shown.empty());
}

// With no earlier choice, a cancel asks the chooser once and leaves the window as it was: no runs,
// no beacons, no status, and Open still enabled.
TEST_F(LogOpeningTest, CancellingBeforeAnyChoiceReadsNothing) {
    OpenWithOutcome(ChooserResult::Outcome::Cancelled);
    EXPECT_EQ(chooser->calls, 1);
    EXPECT_EQ(eventRuns, 0);
    EXPECT_EQ(loading.BeaconCount(), 0);
    EXPECT_TRUE(Status().isEmpty());
    EXPECT_TRUE(form->ui().MenuFileOpen->isEnabled());
}

// A TooLong or Failed outcome clears the store and everything on view but keeps the earlier file
// list; only TooLong shows a message.
TEST_F(LogOpeningTest, ATooLongOrFailedChoiceReadsNothingKeepsTheListAndShowsNothing) {
    struct Case {
        ChooserResult::Outcome outcome;
        std::size_t messages;
    };
    const Case cases[] = {
        {.outcome = ChooserResult::Outcome::TooLong, .messages = 1},
        {.outcome = ChooserResult::Outcome::Failed, .messages = 0},
    };
    const QString a = Log("a.kss", NumberedLog(1, 3));
    for (const Case& c : cases) {
        OpenLogs({a});
        // Home and then one arrow click leave a position on view, so the test can see it cleared.
        QTest::keyClick(form->ui().HScroll1, Qt::Key_Home);
        ClickScrollArrow(true);
        // Messages from the previous case must not count in this one.
        messages->shown.clear();
        // Any hook run during this opening would raise eventRuns above this mark.
        const int runsBefore = eventRuns;

        OpenWithOutcome(c.outcome);
        ASSERT_EQ(messages->shown.size(), c.messages);
        if (c.messages == 1) {
            EXPECT_EQ(messages->shown[0].text,
                      QString::fromUtf8("Es wurden zu viele Dateien ausgewählt!"));
        }
        EXPECT_EQ(eventRuns, runsBefore);
        EXPECT_EQ(loading.BeaconCount(), 0);
        // The list is kept, so a later cancel can still read a.kss again.
        EXPECT_EQ(form->opening().SelectedFiles(), QStringList{a});
        for (int channel = 0; channel < kChannelCount; ++channel) {
            EXPECT_TRUE(ValueText(channel).isEmpty());
        }
        // Nothing of the loading before stays on view.
        EXPECT_TRUE(Position().isEmpty());
        EXPECT_TRUE(form->ui().Label6->text().isEmpty());
        EXPECT_EQ(form->chart().Rows(), 0);
    }
}

// A log that holds only a time stamp gives no beacons, yet the window still returns to channel 3,
// which was left at 8, with its RXCount title and an empty chart.
TEST_F(LogOpeningTest, AFileWithoutBeaconsStillEndsWithChannelThreeSelected) {
    OpenLogs({Log("a.kss", NumberedLog(1, 2))});
    ClickOption(8);
    // A log with a frame that is no beacon, only a time stamp.
    testkit::LogBuilder stamps;
    stamps.TimeStamp("2017-07-28 23:00:00");
    OpenLogs({Log("quiet.kss", stamps)});
    EXPECT_EQ(form->SelectedChannel(), 3);
    EXPECT_TRUE(form->grid().Option1[3]->isChecked());
    EXPECT_EQ(form->ui().Frame1->title(), "RXCount");
    EXPECT_TRUE(Position().isEmpty());
    EXPECT_TRUE(ValueText(3).isEmpty());
    EXPECT_EQ(form->chart().Bars()->barSets().at(0)->count(), 0);
}

// Each log chosen is read or said to be unreadable; one that cannot be read costs none of the
// others, and the status line accounts for all of them at the end.
TEST_F(LogOpeningTest, ALogThatCannotBeReadIsPassedOverAndTheStatusLineSaysWhatBecameOfEach) {
    const QString a = Log("a.kss", NumberedLog(1, 3));
    const QString b = folder.PathOf("b.kss");  // chosen, then gone before it is read
    const QString c = Log("c.kss", NumberedLog(11, 2));
    const QString d = folder.PathOf("d.kss");  // never there
    struct Case {
        QStringList chosen;
        QStringList readOrder;
        int beacons;
        QString status;
        const char* position;
    };
    // Logs are read in name order whatever order they were chosen in. One unreadable log alone
    // gives "path could not be read: reason", while several give counts followed by the failed
    // files' names and reasons.
    const Case cases[] = {
        {.chosen = {c, b, a},
         .readOrder = {"a.kss", "b.kss", "c.kss"},
         .beacons = 5,
         .status = "3 logs: 2 read (5 beacons); 1 not read: b.kss (no such file or directory)",
         .position = "#1 / 5"},
        {.chosen = {b, c},
         .readOrder = {"b.kss", "c.kss"},
         .beacons = 2,
         .status = "2 logs: 1 read (2 beacons); 1 not read: b.kss (no such file or directory)",
         .position = "#1 / 2"},
        {.chosen = {b},
         .readOrder = {"b.kss"},
         .beacons = 0,
         .status = b + " could not be read: No such file or directory",
         .position = ""},
        {.chosen = {d, b},
         .readOrder = {"b.kss", "d.kss"},
         .beacons = 0,
         .status = "2 logs: 2 not read: b.kss (no such file or directory), d.kss (no such "
                   "file or directory)",
         .position = ""},
    };
    for (const Case& chosen : cases) {
        QStringList readOrder;
        // The hook writes into a list that is new for each case, so each case records only its own
        // reading order.
        whileEventsRun = [&](int) { readOrder.append(FileName(InputPath())); };
        OpenLogs(chosen.chosen);
        // The expected status serves as the label that names the failing case.
        const std::string label = chosen.status.toStdString();
        EXPECT_EQ(readOrder, chosen.readOrder) << label;
        EXPECT_EQ(loading.BeaconCount(), chosen.beacons) << label;
        EXPECT_EQ(Status(), chosen.status);
        EXPECT_EQ(Position(), chosen.position) << label;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << label;
        EXPECT_TRUE(form->ui().MenuFileOpen->isEnabled()) << label;
        EXPECT_TRUE(messages->shown.empty()) << label;
    }
}

// A file read to its end without one frame is no receive log: the status line says so, of the
// file alone or among others, as it names files elsewhere.
TEST_F(LogOpeningTest, AFileWithoutKissFramesIsSaidToHaveNone) {
    // A file with no bytes, and a text file with no frame end, so no frame can be read from it.
    const QString empty = folder.Write("empty.kss", {});
    const std::string words = "a text with no frame end\n";
    const QString text = folder.Write("notes.txt", testkit::Bytes(words.begin(), words.end()));
    const QString good = Log("good.kss", NumberedLog(1, 2));
    struct Case {
        QStringList chosen;
        QString status;
    };
    // A single log is named by its native path. In a mix, files without frames still count as
    // read, with 0 beacons, and are listed by name in sorted order. An unreadable file gets its
    // own "not read" part after them.
    const Case cases[] = {
        {.chosen = {empty}, .status = "no KISS frames in " + QDir::toNativeSeparators(empty)},
        {.chosen = {text}, .status = "no KISS frames in " + QDir::toNativeSeparators(text)},
        {.chosen = {good}, .status = QDir::toNativeSeparators(good)},
        {.chosen = {text, good, empty},
         .status = "3 logs read (2 beacons); no KISS frames in empty.kss, notes.txt"},
        {.chosen = {empty, folder.PathOf("gone.kss")},
         .status = "2 logs: 1 read (0 beacons); no KISS frames in empty.kss; 1 not read: gone.kss "
                   "(no such file or directory)"},
    };
    for (const Case& c : cases) {
        OpenLogs(c.chosen);
        EXPECT_EQ(Status(), c.status);
    }
}

// Builds outcomes by hand to check every form of the summary without reading files.
TEST(OpeningSummary, CountsTheLogsNamesThoseNotReadAndKeepsShortWithMany) {
    const auto log = [](const char* name, std::uint64_t beacons,
                        std::optional<Failure> failure = std::nullopt, bool reached = true) {
        // Every outcome lies under /logs/ and has an empty result. By default it has no failure
        // and counts as reached.
        LogOutcome outcome{.path = std::string("/logs/") + name, .result = {}, .reached = reached};
        outcome.result.counts.beacons = beacons;
        // Every log read here holds its time stamp at least.
        outcome.result.counts.frames = beacons + 1;
        outcome.result.failure = std::move(failure);
        return outcome;
    };
    // An outcome whose read was cancelled part way through.
    const auto stopped = [&](const char* name, std::uint64_t beacons) {
        LogOutcome outcome = log(name, beacons);
        outcome.result.cancelled = true;
        return outcome;
    };
    struct Case {
        std::vector<LogOutcome> logs;
        std::int32_t notStored;
        const char* summary;
    };
    // ENOENT is the failure shown as "no such file or directory".
    const Failure gone = SystemFailure(ENOENT);
    // An empty list gives an empty summary, and one log gives its full path. With several logs the
    // summary gives counts and short names. Five failures name three files and add "and 2 more".
    // Stopped logs are not read, and logs with reached false are listed without a reason. With 700
    // and 450 beacons the total is 1150, and a store of 1000 leaves 150 not stored.
    const Case cases[] = {
        {.logs = {}, .notStored = 0, .summary = ""},
        {.logs = {log("a.kss", 12)}, .notStored = 0, .summary = "/logs/a.kss"},
        {.logs = {log("a.kss", 1150)},
         .notStored = 150,
         .summary = "/logs/a.kss (150 beacons not stored: the store holds 1000)"},
        {.logs = {log("a.kss", 1), log("b.kss", 0)},
         .notStored = 0,
         .summary = "2 logs read (1 beacon)"},
        {.logs = {log("a.kss", 700), log("b.kss", 450)},
         .notStored = 150,
         .summary = "2 logs read (1150 beacons, 150 beacons not stored: the store holds 1000)"},
        {.logs = {log("a.kss", 3), log("b.kss", 0, gone), log("c.kss", 0, gone),
                  log("d.kss", 0, gone), log("e.kss", 0, gone), log("f.kss", 0, gone)},
         .notStored = 0,
         .summary = "6 logs: 1 read (3 beacons); 5 not read: b.kss (no such file or directory), "
                    "c.kss (no such file or directory), d.kss (no such file or directory) and 2 "
                    "more"},
        {.logs = {log("a.kss", 3), stopped("b.kss", 2), log("c.kss", 0, {}, false),
                  log("d.kss", 0, {}, false)},
         .notStored = 0,
         .summary = "4 logs: 1 read (5 beacons); 1 not read: b.kss (stopped); 2 not reached: "
                    "c.kss, d.kss"},
        {.logs = {stopped("a.kss", 2)}, .notStored = 0, .summary = "/logs/a.kss (stopped)"},
        // One beacon is one, whichever count it is.
        {.logs = {log("a.kss", 1001)},
         .notStored = 1,
         .summary = "/logs/a.kss (1 beacon not stored: the store holds 1000)"},
        {.logs = {log("a.kss", 1000), log("b.kss", 1)},
         .notStored = 1,
         .summary = "2 logs read (1001 beacons, 1 beacon not stored: the store holds 1000)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpeningSummary(c.logs, c.notStored), QString::fromUtf8(c.summary));
    }
}

// 700 and 450 beacons overflow the 1000-slot store: a fills slots 1 to 700, and b's first 300 fill
// slots 701 to 1000.
TEST_F(LogOpeningTest, ALoadingThatFillsTheStoreSaysHowManyBeaconsWereNotStored) {
    const QString a = Log("a.kss", NumberedLog(0, 700));
    const QString b = Log("b.kss", NumberedLog(1000, 450));
    OpenLogs({a, b});
    EXPECT_EQ(loading.BeaconCount(), 1000);
    // Slot 1000 holds b's 300th beacon, whose count is 1000 + 299 = 1299.
    EXPECT_EQ(loading.Beacons()[1000].Values[3], 1299);
    EXPECT_EQ(Status(), "2 logs read (1150 beacons, 150 beacons not stored: the store holds 1000)");
    EXPECT_EQ(Position(), "#1 / 1000");

    // A later opening that fits in the store gives a summary without the note about beacons not
    // stored.
    OpenLogs({a});
    EXPECT_EQ(Status(), a);
}

// While a batch runs, Open, both writers and Command1 are disabled, but the channel options and
// the B check box still work on what is already stored.
TEST_F(LogOpeningTest, DuringABatchChannelsAndBWorkWhileOpeningAndTheWritersWait) {
    const QString a = Log("a.kss", NumberedLog(1, 3));
    const QString b = Log("b.kss", NumberedLog(11, 2));
    whileEventsRun = [&](int run) {
        const Form1Ui& ui = form->ui();
        EXPECT_FALSE(ui.MenuFileOpen->isEnabled());
        EXPECT_FALSE(ui.WriteCSVFile->isEnabled());
        EXPECT_FALSE(ui.WriteTLMFile->isEnabled());
        EXPECT_FALSE(ui.Command1->isEnabled());
        // The checks below need the first file already read, which holds at the second run.
        if (run != 2) {
            return;
        }
        // Between the files: the first one is on view.
        EXPECT_EQ(Position(), "#1 / 3");
        ClickOption(4);
        EXPECT_EQ(form->ui().Frame1->title(), "CDH 1.5V (V)");
        // Channel 4 of the first beacon shows 0.01.
        EXPECT_EQ(ValueText(4), "0.01");
        ClickCheck1();
        // Three points, one for each of a.kss's beacons; b.kss is not read yet.
        EXPECT_EQ(form->chart().Line()->points().size(), 3);
        const int choices = chooser->calls;
        ui.MenuFileOpen->trigger();
        // Open is disabled, so triggering it does not reach the chooser.
        EXPECT_EQ(chooser->calls, choices);
    };

    OpenLogs({a, b});
    EXPECT_EQ(eventRuns, 2);
    EXPECT_EQ(loading.BeaconCount(), 5);
    // At the end the window is back on channel 3, the B box stays as the click left it, and the
    // line shows all five beacons.
    EXPECT_EQ(form->SelectedChannel(), 3);
    EXPECT_FALSE(form->ui().Check1->isChecked());
    EXPECT_EQ(form->chart().Line()->points().size(), 5);
    for (QAction* action :
         {form->ui().MenuFileOpen, form->ui().WriteCSVFile, form->ui().WriteTLMFile}) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    }
    EXPECT_TRUE(form->ui().Command1->isEnabled());
}

// Closing the window during a batch, by either way, ends the opening before the next file's
// beacons are stored.
TEST_F(LogOpeningTest, ExitOrTheCloseBoxDuringABatchStopsItBeforeTheNextFile) {
    const QString a = Log("a.kss", NumberedLog(1, 3));
    const QString b = Log("b.kss", NumberedLog(11, 2));
    const QString c = Log("c.kss", NumberedLog(21, 2));
    for (const WayToClose& closing : WaysToClose()) {
        form->show();
        whileEventsRun = [&](int run) {
            // From the second run on, once a.kss's three beacons are stored, the hook closes the
            // window. The opening has then stored none of b.kss's beacons or c.kss's, even though
            // b.kss is already the input.
            if (run > 1 && loading.BeaconCount() == 3) {
                closing.close(*form);
            }
        };
        OpenLogs({a, b, c});
        EXPECT_FALSE(form->isVisible()) << closing.how;
        EXPECT_FALSE(form->opening().Running()) << closing.how;
        EXPECT_EQ(loading.BeaconCount(), 3) << closing.how;
        EXPECT_EQ(FileName(InputPath()), "b.kss") << closing.how;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The hook holds a reference to closing, so it is dropped before that reference goes out
        // of use.
        whileEventsRun = nullptr;
    }
}

TEST_F(LogOpeningTest, ALargeLogShowsProgressInTheStatusLine) {
    // A little over two read blocks of frames that are no beacons.
    testkit::LogBuilder log;
    // 75 frames of 30000 bytes make 2,250,000 bytes of filler, past the 2 MiB (2,097,152 bytes) at
    // which the second read block ends.
    const testkit::Bytes filler(30000, 0x55);
    for (int i = 0; i < 75; ++i) {
        log.Frame(filler);
    }
    log.Verbatim(NumberedLog(1, 2).bytes());
    const QString big = Log("big.kss", log);
    QStringList shown;
    QObject listening;  // ends the connection with the test
    // Records every text the status line shows during the opening.
    QObject::connect(form->ui().Text4, &QLineEdit::textChanged, &listening,
                     [&](const QString& text) { shown.append(text); });

    OpenLogs({big});
    EXPECT_EQ(loading.BeaconCount(), 2);
    // Once the file is done, the status goes back to the plain path.
    EXPECT_EQ(Status(), big);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), big);
    // One line per block read before the end: 1 MiB and 2 MiB of the file.
    const qint64 size = QFileInfo(big).size();
    // The percentage is the block's end times 100 divided by the file size, rounded down by
    // integer division.
    EXPECT_TRUE(shown.contains(QStringLiteral("%1 (%2 %)").arg(big).arg((1 << 20) * 100 / size)))
        << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("%1 (%2 %)").arg(big).arg((2 << 20) * 100 / size)))
        << shown.join(" | ").toStdString();
}

// Two beacons, a little over two read blocks of frames that are no beacons, two beacons.
testkit::LogBuilder LargeLog() {
    testkit::LogBuilder log;
    // Two beacons before the filler and two after it, so a read that ends inside the filler keeps
    // only the first two.
    log.Verbatim(NumberedLog(1, 2).bytes());
    const testkit::Bytes filler(30000, 0x55);
    for (int i = 0; i < 75; ++i) {
        log.Frame(filler);
    }
    log.Verbatim(NumberedLog(3, 2).bytes());
    return log;
}

TEST_F(LogOpeningTest, TheWindowAnswersWithinALargeLogAndReadsWhatAReadInOneGoReads) {
    const QString big = Log("big.kss", LargeLog());
    QStringList statusWhileAnswering;
    // The hook takes a copy of the status line each time the window answers events, which shows
    // progress lines appear while the file is being read.
    whileEventsRun = [&](int) { statusWhileAnswering.append(Status()); };
    OpenLogs({big});
    const qint64 size = QFileInfo(big).size();
    for (qint64 block : {1 << 20, 2 << 20}) {
        EXPECT_TRUE(statusWhileAnswering.contains(
            QStringLiteral("%1 (%2 %)").arg(big).arg(block * 100 / size)))
            << statusWhileAnswering.join(" | ").toStdString();
    }

    // A second store, filled by a single call of ReadKissLog, serves as the result to compare
    // with.
    Loading inOneGo;
    inOneGo.Begin();
    ReadKissLog(inOneGo, big.toStdString());
    ASSERT_EQ(loading.BeaconCount(), inOneGo.BeaconCount());
    ASSERT_EQ(loading.BeaconCount(), 4);
    for (int slot = 1; slot <= 4; ++slot) {
        // Reading in slices must give the same values and RX texts, slot by slot.
        EXPECT_EQ(loading.Beacons()[slot].Values, inOneGo.Beacons()[slot].Values) << slot;
        EXPECT_EQ(loading.Beacons()[slot].RxText, inOneGo.Beacons()[slot].RxText) << slot;
    }
}

TEST_F(LogOpeningTest, ExitOrTheCloseBoxWithinALargeLogEndsTheReadThere) {
    const QString big = Log("big.kss", LargeLog());
    const QString later = Log("later.kss", NumberedLog(11, 2));
    for (const WayToClose& closing : WaysToClose()) {
        form->show();
        whileEventsRun = [&](int) {
            // Only a progress line ends in " %)", so the window closes while the read is inside
            // the large log.
            if (Status().endsWith(QStringLiteral(" %)"))) {
                closing.close(*form);
            }
        };
        OpenLogs({big, later});
        EXPECT_FALSE(form->isVisible()) << closing.how;
        EXPECT_FALSE(form->opening().Running()) << closing.how;
        ASSERT_EQ(loading.Logs().size(), 2U) << closing.how;
        // The large log is marked cancelled, and the next log is never reached.
        EXPECT_TRUE(loading.Logs()[0].result.cancelled) << closing.how;
        EXPECT_FALSE(loading.Logs()[1].reached) << closing.how;
        EXPECT_EQ(loading.BeaconCount(), 2) << "the beacons before the end of the read";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        whileEventsRun = nullptr;
    }
}

// No loop of its own: the menu's action returns once the log is named, and the window's event
// loop reads it a slice a turn, doing what waits in between (here a call queued at each pause,
// as a click or a repaint would be).
TEST_F(LogOpeningTest, AnOpeningReadsASliceATurnOfTheEventLoopWhichRunsInBetween) {
    const QString big = Log("big.kss", LargeLog());
    // Counts the finished signals the opening emits.
    QSignalSpy finished(&form->opening(), &LogOpening::finished);
    struct Seen {
        bool running;
        std::uint64_t read;
    };
    std::vector<Seen> queuedCalls;
    whileEventsRun = [&](int) {
        // A zero-delay call queued here runs on the next turn of the event loop. It records
        // whether the opening is still running and how many bytes it has read.
        QTimer::singleShot(0, form.get(), [&] {
            queuedCalls.push_back(
                {form->opening().Running(), loading.Logs().back().result.counts.bytes});
        });
    };
    // The menu is triggered directly, without a wait, so the test can see the state the moment the
    // action returns.
    chooser->answers.push_back({.outcome = ChooserResult::Outcome::Chosen, .paths = {big}});
    form->ui().MenuFileOpen->trigger();
    EXPECT_TRUE(form->opening().Running());
    EXPECT_EQ(Status(), big);
    ASSERT_EQ(loading.Logs().size(), 1u);
    // Nothing is read yet: the file is named and the cursor is busy, but the first slice comes
    // later.
    EXPECT_EQ(loading.Logs()[0].result.counts.bytes, 0u);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form->ui().MenuFileOpen->isEnabled());
    EXPECT_TRUE(finished.isEmpty());

    WaitForOpening();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(loading.BeaconCount(), 4);
    EXPECT_EQ(Status(), big);
    // Before the first slice, and after each slice but the last.
    ASSERT_EQ(queuedCalls.size(), 3u);
    for (std::size_t turn = 0; turn < queuedCalls.size(); ++turn) {
        EXPECT_TRUE(queuedCalls[turn].running) << turn;
        // A read of three slices gives byte counts of 0, kSlice and 2·kSlice at the three calls.
        EXPECT_EQ(queuedCalls[turn].read, turn * LogOpening::kSlice) << turn;
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->ui().MenuFileOpen->isEnabled());
}

// logrotate's copytruncate, say, under the opening: the log could not be read.
TEST_F(LogOpeningTest, ALogCutShortWhileItIsOpenedIsPassedOverAndTheStatusLineSaysSo) {
    const QString big = Log("big.kss", LargeLog());
    const QString later = Log("later.kss", NumberedLog(11, 2));
    whileEventsRun = [&](int) {
        // The file is shortened to 1000 bytes once a progress line shows, in the middle of its
        // filler.
        if (Status().endsWith(QStringLiteral(" %)"))) {
            std::filesystem::resize_file(big.toStdString(), 1000);
        }
    };
    OpenLogs({big, later});
    EXPECT_EQ(Status(),
              "2 logs: 1 read (4 beacons); 1 not read: big.kss (the log became "
              "shorter while it was read)");
    ASSERT_EQ(loading.Logs().size(), 2u);
    EXPECT_TRUE(loading.Logs()[0].result.CutShort());
    EXPECT_TRUE(loading.Logs()[1].result.ok());
    // Slot 3 is the first slot after big.kss's two early beacons, and it holds later.kss's first
    // count, 11.
    ASSERT_EQ(loading.BeaconCount(), 4) << "the beacons read before it was cut, and the next log's";
    EXPECT_EQ(loading.Beacons()[3].Values[3], 11);
    EXPECT_TRUE(form->ui().MenuFileOpen->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// finished is emitted once for each opening, including one that reads nothing.
TEST_F(LogOpeningTest, EveryOpeningTellsOnceThatItFinished) {
    const QString a = Log("a.kss", NumberedLog(1, 2));
    QSignalSpy finished(&form->opening(), &LogOpening::finished);
    OpenWithOutcome(ChooserResult::Outcome::Cancelled);  // no earlier choice: nothing read
    EXPECT_EQ(finished.size(), 1);
    OpenWithOutcome(ChooserResult::Outcome::TooLong);
    EXPECT_EQ(finished.size(), 2);

    int done = 0;
    // OpenGiven returns true when it starts an opening. Its callback runs only after the opening
    // ends and Running is false.
    EXPECT_TRUE(form->opening().OpenGiven({a}, [&] {
        ++done;
        EXPECT_FALSE(form->opening().Running());
        EXPECT_EQ(loading.BeaconCount(), 2);
        EXPECT_EQ(Position(), "#1 / 2");
    }));
    EXPECT_EQ(done, 0);
    int refused = 0;
    // A second call while an opening is running returns false, and its callback is never called.
    EXPECT_FALSE(form->opening().OpenGiven({a}, [&] { ++refused; })) << "one runs already";
    WaitForOpening();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(finished.size(), 3);
}

// Logs given at start skip the chooser, are sorted as a chosen list would be, and become the
// choice that a later cancel reads again.
TEST_F(LogOpeningTest, LogsGivenAtStartAreOpenedAsIfChosen) {
    const QString b = Log("b.kss", NumberedLog(201, 2));
    const QString a = Log("a.kss", NumberedLog(101, 3));
    form->OpenLogsAtStart({b, a});
    WaitForOpening();
    EXPECT_EQ(chooser->calls, 0);
    EXPECT_EQ(form->opening().SelectedFiles(), (QStringList{a, b}));
    EXPECT_EQ(loading.BeaconCount(), 5);
    EXPECT_EQ(loading.Beacons()[1].Values[3], 101);
    EXPECT_EQ(Position(), "#1 / 5");
    EXPECT_EQ(Status(), "2 logs read (5 beacons)");

    // A later cancelled dialog reads them again.
    OpenWithOutcome(ChooserResult::Outcome::Cancelled);
    EXPECT_EQ(loading.BeaconCount(), 5);
}

// A missing log given at start is reported in the status line, and the others are still read.
TEST_F(LogOpeningTest, AMissingLogGivenAtStartCostsNoneOfTheOthers) {
    const QString missing = folder.PathOf("missing.kss");
    const QString sample = Log("sample.kss", NumberedLog(101, 3));
    form->OpenLogsAtStart({missing, sample});
    WaitForOpening();
    EXPECT_EQ(loading.BeaconCount(), 3);
    EXPECT_EQ(Position(), "#1 / 3");
    EXPECT_EQ(ValueText(3), "101");
    EXPECT_EQ(Status(),
              "2 logs: 1 read (3 beacons); 1 not read: missing.kss (no such file or directory)");
}

}  // namespace
}  // namespace hk::uitest
