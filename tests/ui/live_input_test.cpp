/*
 * Drives the main window through a live KISS connection to a local test server and through
 * following a growing log on disk, checking the view, chart, statistics, status line and the day's
 * recording. Each LiveInputTest clears the stored settings, sets short retry and poll timings and
 * disconnects when it ends. The tests connect through the dialog, send byte streams, then wait
 * until the loading has caught up. A Reference reading fed the same bytes gives the expected
 * beacons, and ExpectSameBeacons compares field by field, also against the recording read back
 * from disk. FollowTest appends bytes to a log file so that the follow poll picks them up.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "archive_commands.h"
#include "archive_store.h"
#include "beacon_decoder.h"
#include "channel_chart.h"
#include "connect_dialog.h"
#include "file_size_limit.h"
#include "kiss_reader.h"
#include "kiss_test_server.h"
#include "live_input.h"
#include "loading_archiving.h"
#include "log_opening.h"
#include "qt_texts.h"
#include "receive_stamp.h"
#include "sort_value_proxy.h"
#include "statistics_model.h"
#include "statistics_window.h"
#include "stream_reading.h"
#include "telemetry_generator.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using namespace std::chrono_literals;
using testkit::Bytes;
using testkit::FileSizeLimit;

// The pieces of a stream as a network hands them over: cut anywhere, frames included.
std::vector<Bytes> CutIntoPieces(const Bytes& bytes, std::size_t pieces) {
    // Each piece starts where the one before ended, and the last always ends at the stream's end.
    // For 400 bytes in 4 pieces the ends are 100+7=107, 200+1=201, 300+8=308 and 400.
    std::vector<Bytes> result;
    std::size_t at = 0;
    for (std::size_t i = 1; i <= pieces; ++i) {
        // Uneven steps, so that cuts fall inside frames, escapes and stamps alike.
        const std::size_t end = i == pieces ? bytes.size() : bytes.size() * i / pieces + i * 7 % 13;
        // An end beyond the stream is clipped to its size, both for this piece and for where the
        // next one starts.
        result.emplace_back(
            bytes.begin() + static_cast<std::ptrdiff_t>(at),
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(end, bytes.size())));
        at = std::min(end, bytes.size());
    }
    return result;
}

// Concatenates the parts, in the order given, into one stream.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// A loading as its beacons show and write: values, stamps, frames and senders.
void ExpectSameBeacons(const Loading& seen, const Loading& expected) {
    // The counts must match first: ASSERT stops here otherwise, so the slots read below exist in
    // both loadings. Slots run from 1 up to the count.
    ASSERT_EQ(seen.BeaconCount(), expected.BeaconCount());
    for (int slot = 1; slot <= expected.BeaconCount(); ++slot) {
        const BeaconRecord& a = seen.Beacons()[slot];
        const BeaconRecord& b = expected.Beacons()[slot];
        // The slot is streamed into each failure message, so a mismatch names its beacon.
        EXPECT_EQ(a.RxText, b.RxText) << slot;
        EXPECT_EQ(a.Payload, b.Payload) << slot;
        EXPECT_EQ(a.Address, b.Address) << slot;
        EXPECT_EQ(a.ObcTime, b.ObcTime) << slot;
        for (int channel = 0; channel < kChannelCount; ++channel) {
            EXPECT_EQ(a.Values[channel], b.Values[channel]) << slot << " channel " << channel;
        }
    }
}

// The first ten characters of the current UTC stamp text, with .kss added; the recording and the
// status line are checked against this name.
std::string TodaysLogName() {
    return UtcStampText(std::chrono::system_clock::now()).substr(0, 10) + ".kss";
}

class LiveInputTest : public WindowTest {
  protected:
    LiveInputTest() {
        // Clearing the stored settings makes the dialog's host, port and folder start from their
        // defaults in every test.
        QSettings(QStringLiteral("hkdecoder"), QStringLiteral("hkdecoder")).clear();
        // Tries again soon, so that a test of it need not wait long.
        form->live().SetTiming(
            {.connection = {.retryAfter = 100ms, .connectTimeout = 5s}, .followPoll = 50ms});
    }
    // Ends any connection a test left open before the fixture's window is torn down.
    ~LiveInputTest() override { form->live().Disconnect(); }

    // File > Connect to KISS Server…, the dialog filled in by keys and Connect clicked.
    void ConnectThroughDialog(const QString& host, quint16 port, const QString& recordFolder) {
        // Triggering the menu entry creates the dialog that Dialog() returns; a null dialog fails
        // the test at once.
        form->live().MnuConnect->trigger();
        ConnectDialog* dialog = form->live().Dialog();
        ASSERT_NE(dialog, nullptr);
        Retype(dialog->HostText, host);
        // The port box is a spin box, so its inner line edit is the one retyped.
        Retype(dialog->PortBox->findChild<QLineEdit*>(), QString::number(port));
        Retype(dialog->RecordFolderText, recordFolder);
        QTest::mouseClick(dialog->ConnectButton, Qt::LeftButton);
        // Connecting opens the day's log first; refused, the status line says why.
        ASSERT_TRUE(WaitUntil([&] {
            // Either the live input became active, or a status message is shown and no log opening
            // is still running, which is how a refused connection ends.
            return form->live().Active() || (!Status().isEmpty() && !form->opening().Running());
        }));
        // Lets queued events run before the caller looks at the window.
        QApplication::processEvents();
    }
    void Connect(const KissTestServer& server) {
        ConnectThroughDialog(QStringLiteral("127.0.0.1"), server.Port(), RecordFolder());
    }
    // Connects and waits until the server has the window as its client.
    bool Connected(KissTestServer& server) {
        // Returns whether the server saw the window connect, so tests can ASSERT on it.
        Connect(server);
        return server.WaitForClient();
    }

    // Selects everything, deletes it and types the new text key by key, so the text arrives
    // through key events as a user's would.
    static void Retype(QLineEdit* line, const QString& text) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
    }

    QString RecordFolder() const { return folder.PathOf("records"); }
    // The day's log inside the record folder, as a byte path for std::filesystem and ReadKissLog.
    std::string RecordedLog() const { return PathBytes(RecordFolder()) + "/" + TodaysLogName(); }

    bool WaitForBeacons(int count) {
        return WaitUntil([&] { return loading.BeaconCount() >= count; });
    }
    bool OnNewest() const {
        // True when the position reads "#n / n" for the current count n, i.e. the newest beacon is
        // on view; with 5 beacons it expects "#5 / 5".
        return Position() == QStringLiteral("#%1 / %1").arg(loading.BeaconCount());
    }
};

// The stream a reference reading makes of the same bytes, fed as they were sent.
struct Reference {
    // The reading writes into the reference's own loading under a log named "reference", so
    // feeding it what the server sends gives the beacons the window should end up with.
    Reference() : reading(loading, loading.AddLog("reference")) {}
    Loading loading;
    StreamReading reading;
};

TEST_F(LiveInputTest, PlayedPassShowsEachBeaconAsItArrivesAndIsRecordedAsSeen) {
    const Bytes pass = testkit::MakeTelemetryLog(5, 1);
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    EXPECT_TRUE(form->live().Active());
    // While connected, opening files and a second connection are disabled and only Disconnect is
    // offered.
    EXPECT_FALSE(form->ui().MenuFileOpen->isEnabled());
    EXPECT_FALSE(form->live().MnuConnect->isEnabled());
    EXPECT_TRUE(form->live().MnuDisconnect->isEnabled());
    EXPECT_TRUE(WaitUntil([&] { return Status().startsWith("Connected to 127.0.0.1:"); }))
        << Status().toStdString();

    // An open statistics table, sorted by the last values, highest first.
    form->MnuStatistics->trigger();
    const QAbstractItemModel* table = form->statisticsWindow()->table()->model();
    // Sorted descending on the last values, row 0 of the table holds the largest last value.
    form->statisticsWindow()->table()->sortByColumn(StatisticsModel::kLastColumn,
                                                    Qt::DescendingOrder);
    Reference reference;
    int joined = 0;
    int perivaneJoined = 0;
    // Forty uneven pieces; after each the window must hold exactly the reference's count, so a
    // frame cut between pieces joins only once its last byte has come.
    for (const Bytes& piece : CutIntoPieces(pass, 40)) {
        reference.reading.Feed(piece, {});
        server.Send(piece);
        // Each piece shows once it has come: the newest beacon on view, its values in the grid.
        ASSERT_TRUE(
            WaitUntil([&] { return loading.BeaconCount() == reference.loading.BeaconCount(); }));
        // Only pieces that completed a beacon are checked; when one completes several, only the
        // newest of them is compared.
        if (loading.BeaconCount() > joined) {
            joined = loading.BeaconCount();
            EXPECT_TRUE(OnNewest()) << Position().toStdString();
            const BeaconRecord& newest = reference.loading.Beacons()[joined];
            EXPECT_EQ(ValueText(3), QString::number(newest.Values[3]));
            // Label5 shows the receive stamp cut to its first 19 characters.
            EXPECT_EQ(form->ui().Label5->text(), FromLatin1(newest.RxText).left(19));
            EXPECT_EQ(form->chart().Rows(), joined);
            // The statistics take in each beacon as it joins.
            EXPECT_EQ(form->statistics().BeaconCount(), static_cast<std::uint64_t>(joined));
            // So does the open table, Perivane's (nothing was on view when it opened), sorted
            // again as each of Perivane's beacons joins.
            if (SenderGroup(newest.Address) == 0) {
                ++perivaneJoined;
                double highestLast = newest.Values[0];
                for (const double value : newest.Values) {
                    highestLast = std::max(highestLast, value);
                }
                EXPECT_EQ(table->index(0, StatisticsModel::kLastColumn).data(kSortRole).toDouble(),
                          highestLast);
            }
        }
    }
    // More than ten beacons and more than one of sender group 0 must have joined, so the checks
    // above ran repeatedly.
    ASSERT_GT(joined, 10);
    EXPECT_GT(perivaneJoined, 1);
    // The stream's own stamps date its beacons.
    ExpectSameBeacons(loading, reference.loading);
    // The status line names both the beacon count and the day's log.
    EXPECT_TRUE(Status().contains(QStringLiteral("%1 beacons").arg(joined)));
    EXPECT_TRUE(Status().contains(QString::fromStdString(TodaysLogName())));

    form->live().MnuDisconnect->trigger();
    // Disconnecting turns the live input off at once and gives back the File menu's Open.
    EXPECT_FALSE(form->live().Active());
    EXPECT_TRUE(form->ui().MenuFileOpen->isEnabled());
    EXPECT_TRUE(Status().startsWith("Disconnected from 127.0.0.1:")) << Status().toStdString();
    EXPECT_TRUE(Status().contains(QStringLiteral("%1 beacons").arg(joined)));
    // The loading's log is the recording: outputs are named after it.
    EXPECT_EQ(InputPath(), RecordedLog());

    // The recording read back from disk must give exactly what the window showed, stamps included.
    Loading reopened;
    ASSERT_TRUE(ReadKissLog(reopened, RecordedLog()).ok());
    ExpectSameBeacons(reopened, loading);
}

// While connected the window holds the newest 1000 beacons, and the day's log every one: adding
// the loading to the archive reads that log again.
TEST_F(LiveInputTest, AddingALiveLoadingToTheArchiveAddsEveryBeaconOfTheDaysLog) {
    const Bytes passes = testkit::MakeTelemetryLog(7, 30);
    Reference reference;
    reference.reading.Feed(passes, {});
    // The stream must hold more beacons than the store keeps, so the view is capped while
    // BeaconsInLoading still counts every one.
    const std::int64_t beacons = reference.loading.BeaconsInLoading();
    ASSERT_GT(beacons, kStoreCapacity);
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    server.Send(passes);
    ASSERT_TRUE(WaitUntil([&] { return loading.BeaconsInLoading() == beacons; }));
    // The view keeps exactly kStoreCapacity of them.
    ASSERT_EQ(loading.BeaconCount(), kStoreCapacity);

    const std::string archive = (folder.path() / "live.sqlite").string();
    form->archive().SetSettings(
        {.url = QString::fromStdString(archive), .station = "DK0LIVE", .addLiveBeacons = false});
    // The spy keeps the adding's finished signal: argument 0 is its success, argument 1 the
    // summary text.
    QSignalSpy finished(&form->archive().adding(), &LoadingArchiving::finished);
    form->archive().MnuAddToArchive->trigger();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    const QString summary = finished.at(0).at(1).toString();
    // The archive is new, so the summary names every beacon of the day's log as new, not just the
    // ones the view kept.
    EXPECT_TRUE(summary.endsWith(QStringLiteral(": %1 new, 0 already there").arg(beacons)))
        << summary.toStdString();
    // The archive itself, opened for reading, holds all of them.
    EXPECT_EQ(archive::OpenArchive(archive, archive::ArchiveAccess::Read)->BeaconCount(),
              static_cast<std::uint64_t>(beacons));
}

TEST_F(LiveInputTest, TheConnectionsStateComesBackToTheStatusLineAfterAnotherMessage) {
    // A short statusTurn keeps the wait for the connection's state to return brief.
    form->live().SetTiming(
        {.connection = {.retryAfter = 100ms, .connectTimeout = 5s, .statusTurn = 50ms},
         .followPoll = 50ms});
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    server.Send(testkit::MakeTelemetryLog(1, 1));
    ASSERT_TRUE(WaitForBeacons(1));
    ASSERT_TRUE(WaitUntil([&] { return Status().startsWith("Connected to 127.0.0.1:"); }));
    // Writing the CSV puts its own message on the status line in place of the connection's state.
    form->ui().WriteCSVFile->trigger();
    EXPECT_TRUE(Status().endsWith(" has been written")) << Status().toStdString();
    // The message has its turn, then the connection's state is told again, no beacon needed.
    EXPECT_TRUE(WaitUntil([&] { return Status().startsWith("Connected to 127.0.0.1:"); }))
        << Status().toStdString();
}

TEST_F(LiveInputTest, OneBeaconIsCountedInTheSingular) {
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    server.Send(NumberedLog(1, 1).bytes());
    ASSERT_TRUE(WaitForBeacons(1));
    ASSERT_TRUE(WaitUntil([&] { return Status().startsWith("Connected to 127.0.0.1:"); }));
    // One beacon reads "1 beacon" while connected and again after disconnecting.
    EXPECT_TRUE(Status().contains(" · 1 beacon · ")) << Status().toStdString();
    form->live().Disconnect();
    EXPECT_TRUE(Status().startsWith("Disconnected from 127.0.0.1:")) << Status().toStdString();
    EXPECT_TRUE(Status().contains(" · 1 beacon · recorded in ")) << Status().toStdString();
}

TEST_F(LiveInputTest, BeaconsWithoutStampsAreDatedByTheirArrival) {
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    // The clock is read before sending and after both beacons joined; the arrival stamps, compared
    // as text, must fall between the two.
    const std::string before = UtcStampText(std::chrono::system_clock::now());
    testkit::LogBuilder beacons;
    beacons.Beacon(NumberedBeacon(1)).Beacon(NumberedBeacon(2, "QX0VLM"));
    server.Send(beacons.bytes());
    ASSERT_TRUE(WaitForBeacons(2));
    const std::string after = UtcStampText(std::chrono::system_clock::now());
    for (int slot : {1, 2}) {
        const std::string& stamp = loading.Beacons()[slot].RxText;
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    }
    // Label6 describes the newest beacon's addresses, QX0VLM among them.
    EXPECT_EQ(form->ui().Label6->text(), "VELMORRA (CQ     -> QX0VLM)");

    form->live().Disconnect();
    // Read back after disconnecting, the recording must carry the same arrival stamps the window
    // gave.
    Loading reopened;
    ASSERT_TRUE(ReadKissLog(reopened, RecordedLog()).ok());
    ExpectSameBeacons(reopened, loading);
}

TEST_F(LiveInputTest, ViewAwayFromTheNewestStaysWhereTheUserPutIt) {
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    server.Send(NumberedLog(1, 3).bytes());
    ASSERT_TRUE(WaitForBeacons(3));
    // One step back leaves the newest beacon, so later arrivals must not move the view.
    ClickScrollArrow(false);
    EXPECT_EQ(Position(), "#2 / 3");

    server.Send(NumberedLog(4, 2).bytes());
    ASSERT_TRUE(WaitForBeacons(5));
    // Still on the second beacon, now of five; the grid still shows its value and the chart takes
    // in all five rows.
    EXPECT_EQ(Position(), "#2 / 5");
    EXPECT_EQ(ValueText(3), "2");
    EXPECT_EQ(form->chart().Rows(), 5);

    // Three steps forward go from #2 back to #5, the newest, after which the view follows arrivals
    // again.
    ClickScrollArrow(true);
    ClickScrollArrow(true);
    ClickScrollArrow(true);
    EXPECT_EQ(Position(), "#5 / 5");
    server.Send(NumberedLog(6, 1).bytes());
    ASSERT_TRUE(WaitForBeacons(6));
    EXPECT_EQ(Position(), "#6 / 6");
    EXPECT_EQ(ValueText(3), "6");
}

// A part of the pass the user zoomed into stays on the chart while beacons arrive; a chart
// showing the whole loading grows with it.
TEST_F(LiveInputTest, ZoomedChartKeepsItsRowsWhileBeaconsArrive) {
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    server.Send(NumberedLog(1, 20).bytes());
    ASSERT_TRUE(WaitForBeacons(20));
    ChannelChart& chart = form->chart();
    chart.ShowRows(4.5, 12.5);

    server.Send(NumberedLog(21, 5).bytes());
    ASSERT_TRUE(WaitForBeacons(25));
    // The chart takes in all 25 rows while the zoomed range is kept.
    EXPECT_EQ(chart.Rows(), 25);
    EXPECT_DOUBLE_EQ(chart.FirstShown(), 4.5);
    EXPECT_DOUBLE_EQ(chart.LastShown(), 12.5);

    chart.ShowAllRows();
    server.Send(NumberedLog(26, 1).bytes());
    ASSERT_TRUE(WaitForBeacons(26));
    // Showing all of 26 rows, whose indices run 0 to 25, gives -0.5 to 25.5, half a row beyond
    // each end.
    EXPECT_DOUBLE_EQ(chart.FirstShown(), -0.5);
    EXPECT_DOUBLE_EQ(chart.LastShown(), 25.5);
}

TEST_F(LiveInputTest, DroppedConnectionIsRetriedAndNothingReceivedIsLost) {
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    server.Send(NumberedLog(1, 2).bytes());
    ASSERT_TRUE(WaitForBeacons(2));
    // The server goes away in the middle of a frame and is gone for a while.
    const Bytes third = NumberedLog(3, 1).bytes();
    // The first 100 bytes of the third beacon's frame arrive, then the server stops listening and
    // drops the window.
    server.Send(Bytes(third.begin(), third.begin() + 100));
    server.StopListening();
    server.DropClient();
    // The live input stays active and says it is retrying.
    ASSERT_TRUE(WaitUntil([&] { return Status().contains("trying again"); }))
        << Status().toStdString();
    EXPECT_TRUE(form->live().Active());

    ASSERT_TRUE(server.Listen());
    // The server must see the window connect again once it listens.
    ASSERT_TRUE(server.WaitForClient(2));
    ASSERT_TRUE(WaitUntil([&] { return Status().startsWith("Connected"); }));
    server.Send(NumberedLog(4, 2).bytes());
    ASSERT_TRUE(WaitForBeacons(4));
    EXPECT_EQ(Position(), "#4 / 4");
    // Four beacons, the newest numbered 5: the part of beacon 3 sent before the drop never became
    // a beacon.
    EXPECT_EQ(ValueText(3), "5");

    form->live().Disconnect();
    Loading reopened;
    ASSERT_TRUE(ReadKissLog(reopened, RecordedLog()).ok());
    ExpectSameBeacons(reopened, loading);
}

TEST_F(LiveInputTest, ServersThatCannotBeReachedAreToldAndTriedAgain) {
    // A server made and destroyed in this block leaves a port that nothing listens on.
    quint16 closedPort = 0;
    {
        KissTestServer gone;
        closedPort = gone.Port();
    }
    const struct {
        const char* what;
        QString host;
        quint16 port;
        const char* told;
    } cases[] = {
        {"refused port", QStringLiteral("127.0.0.1"), closedPort, "connection refused"},
        {"unknown host", QStringLiteral("no-such-host.invalid"), kUsualKissPort, "host not found"},
    };
    for (const auto& server : cases) {
        ConnectThroughDialog(server.host, server.port, RecordFolder());
        EXPECT_TRUE(WaitUntil([&] { return Status().contains(server.told); }))
            << server.what << ": " << Status().toStdString();
        EXPECT_TRUE(Status().contains("trying again")) << server.what;
        // Either failure leaves the live input active and retrying until Disconnect.
        EXPECT_TRUE(form->live().Active()) << server.what;
        form->live().MnuDisconnect->trigger();
        EXPECT_FALSE(form->live().Active()) << server.what;
        EXPECT_TRUE(Status().startsWith("Disconnected")) << server.what;
    }
}

TEST_F(LiveInputTest, HostileStreamsLeaveTheWindowAnsweringAndLaterBeaconsShown) {
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    // Two hundred thousand bytes computed from their index, sent ahead of anything real.
    Bytes garbage(200000);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<std::uint8_t>(i * 131 % 251);
    }
    // A frame of three megabytes, its bytes escapes half the time.
    Bytes huge{kFend, 0x00};
    // Even positions are escape bytes and odd ones values below 200; the frame opens with FEND and
    // a 0x00 byte and is closed by a FEND.
    for (int i = 0; i < 3'000'000; ++i) {
        huge.push_back(i % 2 == 0 ? kFesc : static_cast<std::uint8_t>(i % 200));
    }
    huge.push_back(kFend);
    // Junk, the huge frame and two real beacons, in that order, cut into 20 pieces.
    const Bytes played = Join({garbage, huge, NumberedLog(1, 2).bytes()});
    int clicks = 0;
    for (const Bytes& piece : CutIntoPieces(played, 20)) {
        server.Send(piece);
        // The window answers a click between pieces.
        ClickCheck1();
        ++clicks;
    }
    ASSERT_TRUE(WaitForBeacons(2));
    // Each handled click toggles Check1, so the state shows every click was answered: checked
    // after an even number, as it began.
    EXPECT_EQ(form->ui().Check1->isChecked(), clicks % 2 == 0);
    // The second real beacon keeps its own stamp, so reading recovered after the junk and the huge
    // frame.
    EXPECT_EQ(loading.Beacons()[2].RxText, StampOf(2));
    EXPECT_TRUE(OnNewest());

    form->live().Disconnect();
    Loading reopened;
    ASSERT_TRUE(ReadKissLog(reopened, RecordedLog()).ok());
    ExpectSameBeacons(reopened, loading);
}

// Ending the program while connected ends the stream as Disconnect does: a frame the server
// had not finished yet is kept as it came, in the view and in the recording.
TEST_F(LiveInputTest, ExitWhileConnectedKeepsAFrameCutOffAtTheEndOfTheStream) {
    // Each way of closing gets a fresh server, while the loading carries over between rounds, so
    // numbering goes on after the beacons already held.
    for (const WayToClose& way : WaysToClose()) {
        KissTestServer server;
        ASSERT_TRUE(Connected(server)) << way.how;
        const int before = loading.BeaconCount();
        Bytes pass = NumberedLog(before + 1, 2).bytes();
        pass.pop_back();  // the last beacon's closing FEND never comes
        server.Send(pass);
        // Waiting on bytes received rather than on beacons, since the second beacon cannot join
        // while its frame is open.
        ASSERT_TRUE(WaitUntil([&] {
            return form->live().server().LinkStatus().bytesReceived == pass.size();
        })) << way.how;
        // Before closing, only the first of the two has joined.
        EXPECT_EQ(loading.BeaconCount(), before + 1) << way.how;

        way.close(*form);
        EXPECT_FALSE(form->live().Active()) << way.how;
        // Closing ends the stream and the cut-off frame joins as the second beacon, with its value
        // and its stamp.
        ASSERT_EQ(loading.BeaconCount(), before + 2) << way.how;
        EXPECT_EQ(loading.Beacons()[before + 2].Values[3], before + 2) << way.how;
        EXPECT_EQ(loading.Beacons()[before + 2].RxText, StampOf(before + 2)) << way.how;
        Loading reopened;
        ASSERT_TRUE(ReadKissLog(reopened, RecordedLog()).ok()) << way.how;
        ExpectSameBeacons(reopened, loading);
        // Showing the form again lets the next way close it once more.
        form->show();
    }
}

TEST_F(LiveInputTest, RecordFolderThatCannotBeWrittenRefusesTheConnection) {
    KissTestServer server;
    // A plain file stands where the folder should be, so no day's log can be made inside it.
    const QString notAFolder = folder.Write("plain-file", {1, 2, 3});
    ConnectThroughDialog(QStringLiteral("127.0.0.1"), server.Port(), notAFolder);
    EXPECT_FALSE(form->live().Active());
    EXPECT_TRUE(Status().startsWith("Not connected: cannot record")) << Status().toStdString();
    EXPECT_TRUE(form->ui().MenuFileOpen->isEnabled());
    // Refused before connecting: the server never saw a client.
    EXPECT_EQ(server.Clients(), 0);
}

TEST_F(LiveInputTest, FullDiskStopsTheRecordingButNotTheView) {
    KissTestServer server;
    ASSERT_TRUE(Connected(server));
    server.Send(NumberedLog(1, 2).bytes());
    ASSERT_TRUE(WaitForBeacons(2));
    const auto recorded = std::filesystem::file_size(RecordedLog());
    {
        // While the limit holds, the log may grow by only 100 more bytes; beacons 3 and 4 are sent
        // in that time.
        const FileSizeLimit full(recorded + 100);
        server.Send(NumberedLog(3, 2).bytes());
        ASSERT_TRUE(WaitForBeacons(4));
    }
    // The view still moves on to the newest beacon although its frame could not be recorded.
    EXPECT_TRUE(OnNewest());
    EXPECT_EQ(ValueText(3), "4");
    EXPECT_TRUE(Status().contains("NOT RECORDED: could not write")) << Status().toStdString();
    EXPECT_FALSE(form->live().MnuFollow->isEnabled());

    // Room again: recording goes on with the next frame.
    server.Send(NumberedLog(5, 1).bytes());
    ASSERT_TRUE(WaitForBeacons(5));
    // Once a frame is written again the warning leaves the status line.
    EXPECT_FALSE(Status().contains("NOT RECORDED")) << Status().toStdString();
    form->live().Disconnect();
    Loading reopened;
    ASSERT_TRUE(ReadKissLog(reopened, RecordedLog()).ok());
    // Read back, the recording holds beacons 1, 2 and 5; the two sent while the limit held are
    // missing.
    ASSERT_EQ(reopened.BeaconCount(), 3);
    for (int slot : {1, 2}) {
        EXPECT_EQ(reopened.Beacons()[slot].Values[3], slot);
    }
    EXPECT_EQ(reopened.Beacons()[3].Values[3], 5);
}

TEST_F(LiveInputTest, ConnectingShowsWhatTheDayRecordedBefore) {
    // The day's log, with two beacons, exists before connecting.
    std::filesystem::create_directories(PathBytes(RecordFolder()));
    testkit::WriteBytes(
        RecordedLog(),
        std::string_view(reinterpret_cast<const char*>(NumberedLog(1, 2).bytes().data()),
                         NumberedLog(1, 2).bytes().size()));
    KissTestServer server;
    Connect(server);
    // Those two are on view as soon as Connect returns, before the server has sent anything.
    EXPECT_EQ(loading.BeaconCount(), 2);
    ASSERT_TRUE(server.WaitForClient());
    server.Send(NumberedLog(3, 1).bytes());
    ASSERT_TRUE(WaitForBeacons(3));
    EXPECT_EQ(Position(), "#3 / 3");
    // The day's log is read on, not listed twice.
    EXPECT_EQ(loading.Logs().size(), 1u);
    form->live().Disconnect();
    Loading reopened;
    ASSERT_TRUE(ReadKissLog(reopened, RecordedLog()).ok());
    ExpectSameBeacons(reopened, loading);

    // Followed afterwards, the recorded log goes on from its end.
    form->live().MnuFollow->trigger();
    const Bytes fourth = NumberedLog(4, 1).bytes();
    std::ofstream(RecordedLog(), std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(fourth.data()),
               static_cast<std::streamsize>(fourth.size()));
    ASSERT_TRUE(WaitForBeacons(4));
    QTest::qWait(100);
    EXPECT_EQ(loading.BeaconCount(), 4);
    EXPECT_EQ(loading.Beacons()[4].Values[3], 4);
}

TEST_F(LiveInputTest, DialogOpensWithTheServerAndFolderUsedLast) {
    form->live().MnuConnect->trigger();
    ConnectDialog* dialog = form->live().Dialog();
    ASSERT_NE(dialog, nullptr);
    // With settings cleared the dialog offers localhost, port 8001 and the user's documents
    // folder.
    EXPECT_EQ(dialog->HostText->text(), "localhost");
    EXPECT_EQ(dialog->PortBox->value(), 8001);
    EXPECT_EQ(dialog->RecordFolder(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    // Cancel closes the dialog; Dialog() returns null once it is gone, and nothing connects.
    EXPECT_TRUE(WaitUntil([&] { return form->live().Dialog() == nullptr; }));
    EXPECT_FALSE(form->live().Active());

    KissTestServer server;
    Connect(server);
    form->live().Disconnect();
    form->live().MnuConnect->trigger();
    dialog = form->live().Dialog();
    ASSERT_NE(dialog, nullptr);
    // Opened again, the dialog offers the host, port and folder of the last connection.
    EXPECT_EQ(dialog->HostText->text(), "127.0.0.1");
    EXPECT_EQ(dialog->PortBox->value(), server.Port());
    EXPECT_EQ(dialog->RecordFolder(), RecordFolder());
    dialog->reject();
}

class FollowTest : public LiveInputTest {
  protected:
    void Append(const std::string& path, const Bytes& bytes) {
        // Opens the file for appending on each call; the temporary stream closes at the end of the
        // statement, so the bytes are in the file when it returns.
        std::ofstream(path, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(FollowTest, AppendedPiecesJoinAndAFrameCutByTheWriterIsCompleted) {
    const Bytes all = NumberedLog(1, 8).bytes();
    const Bytes first3 = NumberedLog(1, 3).bytes();
    // The log ends inside the fourth beacon when it is opened.
    const std::size_t openedAt = first3.size() + 150;
    const QString log = folder.Write("growing.kss", Bytes(all.begin(), all.begin() + openedAt));
    OpenLogs({log});
    // Only the three whole beacons join; the fourth's partial frame waits.
    ASSERT_EQ(loading.BeaconCount(), 3);
    EXPECT_EQ(Position(), "#1 / 3");
    // Two steps forward go from #1 to #3, the newest.
    ClickScrollArrow(true);
    ClickScrollArrow(true);

    form->live().MnuFollow->trigger();
    EXPECT_TRUE(form->live().MnuFollow->isChecked());
    EXPECT_TRUE(Status().startsWith("Following")) << Status().toStdString();
    const Bytes rest(all.begin() + static_cast<std::ptrdiff_t>(openedAt), all.end());
    for (const Bytes& piece : CutIntoPieces(rest, 9)) {
        Append(PathBytes(log), piece);
        // Each piece is waited on until the last log has read every byte now in the file, and the
        // view must stay on the newest.
        ASSERT_TRUE(WaitUntil([&] {
            return loading.LastLog() && loading.Logs().back().result.counts.bytes ==
                                            std::filesystem::file_size(PathBytes(log));
        }));
        EXPECT_TRUE(OnNewest()) << Position().toStdString();
    }
    ASSERT_EQ(loading.BeaconCount(), 8);
    for (int slot = 1; slot <= 8; ++slot) {
        EXPECT_EQ(loading.Beacons()[slot].Values[3], slot);
        EXPECT_EQ(loading.Beacons()[slot].RxText, StampOf(slot));
    }
    EXPECT_EQ(ValueText(3), "8");

    // Triggering Follow again unchecks it; a beacon appended afterwards is not read.
    form->live().MnuFollow->trigger();
    EXPECT_FALSE(form->live().MnuFollow->isChecked());
    Append(PathBytes(log), NumberedLog(9, 1).bytes());
    QTest::qWait(200);
    EXPECT_EQ(loading.BeaconCount(), 8);
}

TEST_F(FollowTest, FollowingStartsOnTheNewestBeaconAndStaysThere) {
    const QString log = Log("pass.kss", NumberedLog(1, 5));
    OpenLogs({log});
    ASSERT_EQ(Position(), "#1 / 5");
    form->live().MnuFollow->trigger();
    // Turning Follow on jumps to the newest beacon; the chart marks row 4, the 0-based row of #5.
    EXPECT_EQ(Position(), "#5 / 5");
    EXPECT_EQ(ValueText(3), "5");
    EXPECT_EQ(form->chart().MarkedRow(), 4);
    Append(PathBytes(log), NumberedLog(6, 2).bytes());
    ASSERT_TRUE(WaitForBeacons(7));
    EXPECT_EQ(Position(), "#7 / 7");
    EXPECT_EQ(ValueText(3), "7");
}

TEST_F(FollowTest, NothingToFollowBeforeALogIsOpened) {
    form->live().MnuFollow->trigger();
    EXPECT_FALSE(form->live().MnuFollow->isChecked());
    EXPECT_EQ(Status(), "Nothing to follow: open a log first");
}

TEST_F(FollowTest, FollowingGoesOnWithTheLogsOpenedNext) {
    const QString a = Log("a.kss", NumberedLog(1, 2));
    const QString b = Log("b.kss", NumberedLog(11, 2));
    OpenLogs({a});
    form->live().MnuFollow->trigger();
    // Opening b replaces the loading with b alone while Follow stays on.
    OpenLogs({b});
    ASSERT_EQ(loading.BeaconCount(), 2);
    Append(PathBytes(b), NumberedLog(13, 1).bytes());
    Append(PathBytes(a), NumberedLog(3, 1).bytes());
    ASSERT_TRUE(WaitForBeacons(3));
    QTest::qWait(200);
    // Only b's appended beacon 13 joins: the log followed is the one opened last, and a's growth
    // is not read.
    ASSERT_EQ(loading.BeaconCount(), 3);
    EXPECT_EQ(loading.Beacons()[3].Values[3], 13);
}

// logrotate's copytruncate, say: following stops and says why, and what was read stays, as
// the loading of a log read in full that can still be written.
TEST_F(FollowTest, ALogCutShortStopsFollowingAndKeepsWhatWasRead) {
    const QString log = Log("growing.kss", NumberedLog(1, 3));
    OpenLogs({log});
    form->live().MnuFollow->trigger();
    ASSERT_TRUE(form->live().MnuFollow->isChecked());
    // Truncating to zero makes the file shorter than what was already read.
    std::filesystem::resize_file(PathBytes(log), 0);
    ASSERT_TRUE(WaitUntil([&] { return !form->live().MnuFollow->isChecked(); }));
    EXPECT_EQ(Status(), "Stopped following " + log + ": the log became shorter while it was read");
    EXPECT_EQ(loading.BeaconCount(), 3);
    // The truncated log stays recorded as the last log read.
    ASSERT_NE(loading.LastLogRead(), nullptr);
    EXPECT_EQ(*loading.LastLogRead(), PathBytes(log));
}

}  // namespace
}  // namespace hk::uitest
