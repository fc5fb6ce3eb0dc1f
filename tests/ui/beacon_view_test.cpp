#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>
#include <string>

#include "beacon_view.h"
#include "channel_chart.h"
#include "channel_grid.h"
#include "channel_table.h"
#include "display_text.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using BeaconViewTest = WindowTest;

QString Label(const QLabel* label) { return label->text(); }

QPoint ThumbCentre(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = Qt::Horizontal;
    option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()
        ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
        .center();
}

// The width a line edit has for its text: inside its frame and its fixed side margins.
int TextRoom(QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    constexpr int kLineEditSideMargin = 2;
    return contents.width() - box->textMargins().left() - box->textMargins().right() -
           2 * kLineEditSideMargin;
}

TEST_F(BeaconViewTest, TheWidestCounterShowsAllItsDigits) {
    struct Case {
        int channel;
        std::int64_t raw;
        const char* text;
    };
    const Case cases[] = {
        {.channel = 100, .raw = 4294967295, .text = "4294967295"},
        {.channel = 101, .raw = 4294967295, .text = "4294967295"},
        {.channel = 100, .raw = 2548078769, .text = "2548078769"},
        {.channel = 3, .raw = 65535, .text = "65535"},
    };
    testkit::LogBuilder log;
    for (const Case& c : cases) {
        testkit::BeaconBuilder beacon;
        beacon.ChannelRaw(c.channel, c.raw);
        log.Beacon(beacon);
    }
    OpenLogs({Log("wide.kss", log)});
    for (int n = 0; n < std::ssize(cases); ++n) {
        const Case& c = cases[n];
        form->ui().HScroll1->setValue(n + 1);
        QLineEdit* box = form->grid().Text1[c.channel];
        ASSERT_EQ(box->text(), c.text);
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), TextRoom(box))
            << c.channel << " " << c.text;
    }
}

TEST_F(BeaconViewTest, AfterAFileOfTwelveBeaconsShowsTheFirst) {
    testkit::LogBuilder log;
    log.TimeStamp("2017-07-28 12:34:56 RSSI -80");
    log.Beacon(NumberedBeacon(101).ObcSeconds(60).ChannelRaw(99, 80));
    log.Verbatim(NumberedLog(2, 11).bytes());
    OpenLogs({Log("pass.kss", log)});

    EXPECT_EQ(Position(), "#1 / 12");
    EXPECT_EQ(ValueText(3), "101");
    const QString point = QLocale::system().decimalPoint();
    EXPECT_EQ(ValueText(4), "1" + point + "01");
    EXPECT_EQ(ValueText(99), "-80");
    EXPECT_EQ(ValueText(0), "0");
    EXPECT_EQ(ValueText(5), "0" + point + "00");
    for (int channel = 0; channel < kChannelCount; ++channel) {
        EXPECT_EQ(
            ValueText(channel).toStdString(),
            ChannelDisplayText(channel, loading.Beacons()[1].Values[channel], point.toStdString()));
    }
    EXPECT_EQ(Label(form->ui().Label1), "2000-01-01 00:01:00");
    // The receive time is the stamp's first 19 characters.
    EXPECT_EQ(Label(form->ui().Label5), "2017-07-28 12:34:56");
    EXPECT_EQ(Label(form->ui().Label6), "PERIVANE (CQ     -> QX0PRV)");
}

TEST_F(BeaconViewTest, ArrowsStepThroughTheBeaconsOneByOne) {
    OpenLogs({Log("pass.kss", NumberedLog(1, 3))});
    const struct {
        bool right;
        const char* position;
        const char* rxCount;
    } steps[] = {
        {true, "#2 / 3", "2"},  {true, "#3 / 3", "3"},  {true, "#3 / 3", "3"},
        {false, "#2 / 3", "2"}, {false, "#1 / 3", "1"}, {false, "#1 / 3", "1"},
    };
    for (const auto& step : steps) {
        ClickScrollArrow(step.right);
        EXPECT_EQ(Position(), step.position);
        EXPECT_EQ(ValueText(3), step.rxCount);
        EXPECT_EQ(Label(form->ui().Label5), QString::fromStdString(StampOf(ValueText(3).toInt())));
    }
}

TEST_F(BeaconViewTest, TheDraggedThumbMovesTheViewWhenLetGo) {
    OpenLogs({Log("pass.kss", NumberedLog(1, 9))});
    QScrollBar* bar = form->ui().HScroll1;
    const QPoint thumb = ThumbCentre(bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(bar, QPoint(bar->width() - 2, thumb.y()));
    EXPECT_GT(bar->sliderPosition(), 1);
    EXPECT_EQ(Position(), "#1 / 9");
    EXPECT_EQ(ValueText(3), "1");

    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - 2, thumb.y()));
    const int value = bar->value();
    EXPECT_GT(value, 1);
    EXPECT_EQ(Position(), QStringLiteral("#%1 / 9").arg(value));
    EXPECT_EQ(ValueText(3), QString::number(value));
}

TEST_F(BeaconViewTest, SpacecraftLabelNamesTheKnownSendersAndGivesOthersTheirAddressAlone) {
    testkit::LogBuilder log;
    log.Beacon(NumberedBeacon(1, "QX0VLM"));
    log.Beacon(NumberedBeacon(2, "QX0PRV"));
    log.Beacon(NumberedBeacon(3, "DL0XYZ"));
    log.Beacon(NumberedBeacon(4, "qx0vlm"));
    OpenLogs({Log("pass.kss", log)});
    const char* labels[] = {"VELMORRA (CQ     -> QX0VLM)", "PERIVANE (CQ     -> QX0PRV)",
                            "CQ     -> DL0XYZ", "CQ     -> qx0vlm"};
    for (const char* label : labels) {
        EXPECT_EQ(Label(form->ui().Label6), label);
        ClickScrollArrow(true);
    }
}

TEST_F(BeaconViewTest, ABeaconWithoutAReceiveStampShowsAnEmptyReceiveTime) {
    testkit::LogBuilder log;
    log.Beacon(NumberedBeacon(1));
    log.TimeStamp("2017-07-28 08:00:00");
    log.Beacon(NumberedBeacon(2));
    OpenLogs({Log("pass.kss", log)});
    EXPECT_EQ(Label(form->ui().Label5), "");
    ClickScrollArrow(true);
    EXPECT_EQ(Label(form->ui().Label5), "2017-07-28 08:00:00");
}

TEST_F(BeaconViewTest, BeforeAnyFileNothingIsShownAndThePositionTextStaysEmpty) {
    form->view().UpdateNavigation();
    ClickScrollArrow(true);
    ClickOption(7);
    EXPECT_TRUE(Position().isEmpty());
    EXPECT_EQ(form->ui().HScroll1->value(), 1);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        EXPECT_TRUE(ValueText(channel).isEmpty()) << channel;
    }
    EXPECT_TRUE(Label(form->ui().Label1).isEmpty());
    EXPECT_TRUE(Label(form->ui().Label5).isEmpty());
    EXPECT_TRUE(Label(form->ui().Label6).isEmpty());
}

TEST_F(BeaconViewTest, TwelveBeaconsThenAnOpeningOfFiveShowsTheLastOfTheFive) {
    OpenLogs({Log("twelve.kss", NumberedLog(1, 12))});
    QTest::keyClick(form->ui().HScroll1, Qt::Key_End);
    EXPECT_EQ(Position(), "#12 / 12");
    EXPECT_EQ(ValueText(3), "12");

    OpenLogs({Log("five.kss", NumberedLog(101, 5))});
    // The position is pulled back into the new range.
    EXPECT_EQ(form->ui().HScroll1->value(), 5);
    EXPECT_EQ(form->ui().HScroll1->maximum(), 5);
    EXPECT_EQ(Position(), "#5 / 5");
    EXPECT_EQ(ValueText(3), "105");
}

// Nothing of the loading before stays on view, whichever way the new one came to hold nothing;
// the keys then show nothing either.
TEST_F(BeaconViewTest, ALoadingWithoutBeaconsShowsNothingOfTheOneBefore) {
    testkit::LogBuilder stampsOnly;
    stampsOnly.TimeStamp("2017-07-29 00:00:00");
    const QString quiet = Log("quiet.kss", stampsOnly);
    const QString pass = Log("pass.kss", NumberedLog(1, 106));
    const QString missing = folder.PathOf("missing.kss");
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"a log of time stamps only", [&] { OpenLogs({quiet}); }},
        {"a log that does not exist", [&] { OpenLogs({missing}); }},
        {"a choice too long", [&] { OpenWithOutcome(ChooserResult::Outcome::TooLong); }},
    };
    const auto expectNothingShown = [&](const std::string& when) {
        EXPECT_TRUE(Position().isEmpty()) << when;
        for (int channel = 0; channel < kChannelCount; ++channel) {
            EXPECT_TRUE(ValueText(channel).isEmpty()) << when << " " << channel;
        }
        EXPECT_TRUE(Label(form->ui().Label1).isEmpty()) << when;
        EXPECT_TRUE(Label(form->ui().Label5).isEmpty()) << when;
        EXPECT_TRUE(Label(form->ui().Label6).isEmpty()) << when;
        EXPECT_EQ(form->chart().Rows(), 0) << when;
    };
    for (const Case& c : cases) {
        OpenLogs({pass});
        QTest::keyClick(form->ui().HScroll1, Qt::Key_PageDown);
        ASSERT_EQ(Position(), "#11 / 106");
        ASSERT_EQ(form->chart().Rows(), 106);

        c.open();
        EXPECT_EQ(loading.BeaconCount(), 0) << c.what;
        expectNothingShown(c.what);
        for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_End, Qt::Key_Left, Qt::Key_Home}) {
            QTest::keyClick(form->ui().HScroll1, key);
            expectNothingShown(std::string(c.what) + ", then a key");
        }
        ClickOption(4);
        expectNothingShown(std::string(c.what) + ", then a channel chosen");
    }
}

TEST(SpacecraftLabel, KnownSendersByNameOthersByAddress) {
    EXPECT_EQ(SpacecraftLabel("CQ     -> QX0VLM"), "VELMORRA (CQ     -> QX0VLM)");
    EXPECT_EQ(SpacecraftLabel("CQ     -> QX0PRV"), "PERIVANE (CQ     -> QX0PRV)");
    EXPECT_EQ(SpacecraftLabel("CQ     -> QX0PRV "), "CQ     -> QX0PRV ");
    EXPECT_EQ(SpacecraftLabel("CQ     -> D\xC4"
                              "0ABC"),
              QString::fromUtf8("CQ     -> DÄ0ABC"));
}

}  // namespace
}  // namespace hk::uitest
