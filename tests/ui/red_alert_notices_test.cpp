#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <chrono>
#include <fstream>

#include "kiss_test_server.h"
#include "limits_file.h"
#include "live_input.h"
#include "notification_service.h"
#include "program_settings.h"
#include "qt_texts.h"
#include "red_alert_notices.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using namespace std::chrono_literals;
using testkit::Bytes;
using testkit::LogBuilder;

const QString kUnavailable = QStringLiteral("Red limit notifications are unavailable: ");

// A log followed through File > Follow Last Log, RXCount's red bounds at 10 and 90: the
// beacons NumberedLog makes cross the low one up to number 9 and the high one from 91.
class RedAlertTest : public WindowTest {
  protected:
    RedAlertTest() {
        QSettings(QStringLiteral("hkdecoder"), QStringLiteral("hkdecoder")).clear();
        form->live().SetTiming({.connection = {}, .followPoll = 50ms});
        form->SetLimits(ParseLimits("RXCount = 10, 20, 80, 90\n").limits);
    }
    ~RedAlertTest() override {
        if (form->live().Following()) {
            form->live().SetFollowing(false);
        }
    }

    // Opens the log (the beacons it holds are no live pass) and follows it.
    void Follow(const LogBuilder& log) {
        logPath = PathBytes(folder.Write("today.kss", log.bytes()));
        OpenLogs({QString::fromStdString(logPath)});
        form->live().MnuFollow->trigger();
        ASSERT_TRUE(form->live().Following());
    }
    // Appends to the followed log and waits until its beacons joined.
    void Append(const LogBuilder& log, int beacons) {
        const int expected = loading.BeaconCount() + beacons;
        std::ofstream(logPath, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(log.bytes().data()),
                   static_cast<std::streamsize>(log.bytes().size()));
        ASSERT_TRUE(WaitUntil([&] { return loading.BeaconCount() >= expected; }));
    }
    // A beacon in a pass of its own, hours after the others.
    static LogBuilder LaterPass(int hour, int number) {
        LogBuilder log;
        log.TimeStamp("2017-07-28 " + std::to_string(hour) + ":00:00")
            .Beacon(NumberedBeacon(number));
        return log;
    }

    std::string logPath;
};

TEST_F(RedAlertTest, AFirstRedCrossingNotifiesAndItsShowActionShowsTheBeacon) {
    TestDesktopBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    TestNotificationService service;
    ASSERT_TRUE(service.Start(bus.Address()));
    Follow(NumberedLog(1, 3));  // red low, but read before following: no notification

    // Beacons 4 and 5 of the loading; only the first crossing of the pass is told.
    Append(NumberedLog(95, 2), 2);
    ASSERT_TRUE(WaitUntil([&] { return !service.calls().empty(); }));
    QTest::qWait(200);
    ASSERT_EQ(service.calls().size(), 1u);
    const TestNotificationService::Call& call = service.calls()[0];
    EXPECT_EQ(call.appName, "hkdecoder");
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, "PERIVANE: RXCount red high");
    EXPECT_EQ(call.body,
              "RXCount 95 is above red high 90, received " + QString::fromStdString(StampOf(95)));
    EXPECT_EQ(call.actions, (QStringList{"show", "Show"}));
    EXPECT_EQ(call.hints.value("urgency").toInt(), 2);

    // Elsewhere in the window, the action brings the beacon and its channel back.
    form->ui().HScroll1->setValue(1);
    ClickOption(4);
    service.InvokeAction(call.id + 1, QStringLiteral("show"));  // no notification of ours
    service.InvokeAction(call.id, QStringLiteral("dismissed"));
    QTest::qWait(200);
    EXPECT_EQ(Position(), "#1 / 5");
    service.InvokeAction(call.id, QStringLiteral("show"));
    ASSERT_TRUE(WaitUntil([&] { return Position() == "#4 / 5"; })) << Position().toStdString();
    EXPECT_EQ(form->SelectedChannel(), 3);
    EXPECT_EQ(ValueText(3), "95");

    // Turned off (and remembered), a new pass tells nothing; turned on, the next one does.
    form->redAlerts().MnuRedNotifications->trigger();
    EXPECT_FALSE(RedLimitNotificationsOn());
    Append(LaterPass(11, 96), 1);
    QTest::qWait(200);
    EXPECT_EQ(service.calls().size(), 1u);
    form->redAlerts().MnuRedNotifications->trigger();
    EXPECT_TRUE(RedLimitNotificationsOn());
    Append(LaterPass(12, 5), 1);
    ASSERT_TRUE(WaitUntil([&] { return service.calls().size() == 2; }));
    EXPECT_EQ(service.calls()[1].summary, "PERIVANE: RXCount red low");
}

// A value the grid rounds onto its bound is told with the digits that set it apart.
TEST_F(RedAlertTest, TheNotificationTellsTheValueFromTheBoundWithItsUnit) {
    TestDesktopBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    TestNotificationService service;
    ASSERT_TRUE(service.Start(bus.Address()));
    form->SetLimits(ParseLimits("CDH 1.5V = 0.5, 0.6, , \n").limits);
    Follow(NumberedLog(50, 1));

    LogBuilder log;
    // 819 counts of 2.5 V / 4096: 0.49988 V, which the grid shows as 0.50.
    log.TimeStamp(StampOf(51)).Beacon(NumberedBeacon(51).ChannelRaw(4, 819));
    Append(log, 1);
    ASSERT_TRUE(WaitUntil([&] { return !service.calls().empty(); }));
    EXPECT_EQ(ValueText(4), "0.50");
    EXPECT_EQ(service.calls()[0].summary, "PERIVANE: CDH 1.5V red low");
    EXPECT_EQ(service.calls()[0].body, "CDH 1.5V 0.4999 V is below red low 0.50 V, received " +
                                           QString::fromStdString(StampOf(51)));
}

// Without a notification service the status line says so once; beacons go on joining.
TEST_F(RedAlertTest, AMissingNotificationServiceIsSaidOnceOnTheStatusLine) {
    TestDesktopBus bus;  // no service on it
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    int said = 0;
    QObject listening;  // ends the connection with the test, before the window stops following
    QObject::connect(form->ui().Text4, &QLineEdit::textChanged, &listening,
                     [&](const QString& text) { said += text.startsWith(kUnavailable) ? 1 : 0; });
    Follow(NumberedLog(50, 1));
    Append(NumberedLog(95, 1), 1);
    ASSERT_TRUE(WaitUntil([&] { return said > 0; }));
    EXPECT_TRUE(Status().startsWith(kUnavailable + "the notification service did not answer"))
        << Status().toStdString();

    Append(LaterPass(11, 96), 1);
    Append(LaterPass(12, 97), 1);
    QTest::qWait(300);
    EXPECT_EQ(said, 1);
    EXPECT_EQ(Position(), "#4 / 4");
}

TEST_F(RedAlertTest, NoDesktopBusIsSaidOnTheStatusLine) {
    const DesktopBusAddress nowhere("unix:path=" + folder.PathOf("no-bus-here"));
    Follow(NumberedLog(50, 1));
    Append(NumberedLog(95, 1), 1);
    EXPECT_TRUE(WaitUntil([&] { return Status().startsWith(kUnavailable + "no desktop bus"); }))
        << Status().toStdString();
    EXPECT_EQ(Position(), "#2 / 2");
}

}  // namespace
}  // namespace hk::uitest
