// Every text of every window shows whole with the fonts the system gives: registered once as
// it is and once on a screen scaled by 1.25 (QT_SCALE_FACTOR), with the longest texts each
// label, box, button, tab and column can be given.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "channel_grid.h"
#include "channel_table.h"
#include "connect_dialog.h"
#include "info_window.h"
#include "outlet_indicator.h"
#include "statistics_window.h"
#include "text_room.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

// The full width of a text in a font, mnemonic marks left out.
int Advance(const QFontMetricsF& metrics, const QString& text) {
    return static_cast<int>(std::ceil(metrics.size(Qt::TextShowMnemonic, text).width()));
}

std::string Name(const QWidget* widget) {
    QString name = widget->objectName();
    if (name.isEmpty()) {
        name = QString::fromLatin1(widget->metaObject()->className());
    }
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr;
         parent = parent->parentWidget()) {
        if (!parent->objectName().isEmpty() && parent->isWindow()) {
            return (parent->objectName() + QLatin1Char('/') + name).toStdString();
        }
    }
    return name.toStdString();
}

// One text and the room it has, in pixels of the widget.
struct Room {
    QString text;
    int needed = 0;
    int width = 0;
};

std::vector<Room> LabelRooms(const QLabel& label) {
    if (label.text().isEmpty() || label.wordWrap()) {
        return {};
    }
    const QFontMetricsF metrics(label.font());
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0) {
        indent = static_cast<int>(metrics.horizontalAdvance(QLatin1Char('x')) / 2);
    }
    const int width = label.contentsRect().width() - 2 * label.margin() - std::max(indent, 0);
    return {{label.text(), Advance(metrics, label.text()), width}};
}

std::vector<Room> LineEditRooms(const QLineEdit& edit) {
    if (edit.text().isEmpty()) {
        return {};
    }
    QStyleOptionFrame panel;
    panel.initFrom(&edit);
    panel.rect = edit.rect();
    panel.lineWidth = edit.hasFrame()
                          ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &edit)
                          : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (edit.isReadOnly()) {
        panel.state |= QStyle::State_ReadOnly;
    }
    panel.features = edit.hasFrame() ? QStyleOptionFrame::None : QStyleOptionFrame::Flat;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &panel, &edit) -
        edit.textMargins();
    // A line edit keeps two pixels each side and scrolls as soon as the text and its cursor
    // do not fit between them.
    constexpr int kSideMargin = 2;
    const int cursor = edit.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &edit);
    const QString shown = edit.displayText();
    const auto advance =
        static_cast<int>(std::ceil(QFontMetricsF(edit.font()).horizontalAdvance(shown)));
    return {{shown, advance + 1 + cursor, contents.width() - 2 * kSideMargin}};
}

std::vector<Room> ButtonRooms(const QAbstractButton& button) {
    if (button.text().isEmpty()) {
        return {};
    }
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
        contents = QStyle::SE_RadioButtonContents;
    }
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    return {{button.text(), Advance(QFontMetricsF(button.font()), button.text()), room.width()}};
}

std::vector<Room> TabRooms(const QTabBar& bar) {
    std::vector<Room> rooms;
    const int padding = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
    for (int tab = 0; tab < bar.count(); ++tab) {
        const QRect place = bar.tabRect(tab);
        // A tab that runs past the bar's end is cut by the bar.
        const int width = std::min(place.right(), bar.width() - 1) - place.left() + 1;
        rooms.push_back({bar.tabText(tab), Advance(QFontMetricsF(bar.font()), bar.tabText(tab)),
                         width - padding});
    }
    return rooms;
}

std::vector<Room> GroupBoxRooms(const QGroupBox& box) {
    if (box.title().isEmpty()) {
        return {};
    }
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    const int width = std::min(label.right(), box.width() - 1) - label.left() + 1;
    return {{box.title(), Advance(QFontMetricsF(box.font()), box.title()), width}};
}

// Every column of a table whole, its header and its cells, without scrolling sideways.
std::vector<Room> HeaderRooms(const QHeaderView& header) {
    std::vector<Room> rooms;
    const auto* view = qobject_cast<const QAbstractItemView*>(header.parentWidget());
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section)) {
            continue;
        }
        const QString title = header.model()->headerData(section, header.orientation()).toString();
        const int left = header.sectionViewportPosition(section);
        const int shown = std::min(left + header.sectionSize(section), header.width()) - left;
        int needed = header.sectionSizeHint(section);
        if (view != nullptr && header.orientation() == Qt::Horizontal) {
            needed = std::max(needed, view->sizeHintForColumn(section));
        }
        rooms.push_back({title, needed, shown});
    }
    return rooms;
}

std::vector<Room> RoomsOf(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return LabelRooms(*label);
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        return LineEditRooms(*edit);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return ButtonRooms(*button);
    }
    if (const auto* bar = qobject_cast<const QTabBar*>(&widget)) {
        return TabRooms(*bar);
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) {
        return GroupBoxRooms(*box);
    }
    if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
        return HeaderRooms(*header);
    }
    return {};
}

bool HoldsText(const QWidget& widget) {
    return !RoomsOf(widget).empty() && qobject_cast<const QTabBar*>(&widget) == nullptr &&
           qobject_cast<const QHeaderView*>(&widget) == nullptr &&
           qobject_cast<const QGroupBox*>(&widget) == nullptr;
}

// Whether the widget on view is cut by the edge of what holds it.
bool OutsideParent(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    return parent != nullptr && !widget.isWindow() && !parent->rect().contains(widget.geometry());
}

// What of the window's texts is cut, one line each; empty when everything shows.
std::vector<std::string> CutTexts(QWidget& window) {
    std::vector<std::string> cuts;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window) && widget != &window) {
            continue;
        }
        for (const Room& room : RoomsOf(*widget)) {
            if (room.needed > room.width) {
                cuts.push_back(Name(widget) + " \"" + room.text.toStdString() + "\" needs " +
                               std::to_string(room.needed) + " px, has " +
                               std::to_string(room.width));
            }
        }
        if (HoldsText(*widget) && OutsideParent(*widget)) {
            cuts.push_back(Name(widget) + " \"" + RoomsOf(*widget).front().text.toStdString() +
                           "\" runs out of " + Name(widget->parentWidget()));
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            label != nullptr && label->wordWrap() && !label->text().isEmpty() &&
            label->heightForWidth(label->width()) > label->height()) {
            cuts.push_back(Name(widget) + " needs " +
                           std::to_string(label->heightForWidth(label->width())) +
                           " px of height, has " + std::to_string(label->height()));
        }
    }
    // Two texts side by side must not lie over each other.
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window) || !HoldsText(*widget)) {
            continue;
        }
        for (const QWidget* other :
             widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // The grid's boxes are three pixels taller than its rows are apart.
            constexpr int kRowOverlap = 3;
            const QRect both = other->geometry() & widget->geometry();
            if (other < widget && other->isVisibleTo(&window) && HoldsText(*other) &&
                both.width() > 0 && both.height() > kRowOverlap) {
                cuts.push_back(Name(widget) + " lies over " + Name(other));
            }
        }
    }
    return cuts;
}

std::string Listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

// The field bits that give a reader's lowest and highest number.
struct ExtremeBits {
    FieldReader reader;
    std::uint32_t lowest;
    std::uint32_t highest;
};
constexpr ExtremeBits kExtremeBits[] = {
    {FieldReader::U16, 0, 0xFFFF},
    {FieldReader::S16, 0x8000, 0x7FFF},
    {FieldReader::Temp12, 0x0800, 0xFFFF},
    {FieldReader::U32, 0, 0xFFFFFFFF},
    {FieldReader::S32, 0x80000000, 0x7FFFFFFF},
    {FieldReader::Byte, 0, 0xFF},
};

// A beacon whose every field holds its reader's lowest or highest number.
testkit::BeaconBuilder ExtremeBeacon(bool highest, std::string_view source) {
    testkit::BeaconBuilder beacon(source);
    for (const Channel& channel : kChannels) {
        for (const ExtremeBits& bits : kExtremeBits) {
            if (bits.reader != channel.reader) {
                continue;
            }
            const std::uint32_t field = highest ? bits.highest : bits.lowest;
            switch (FieldWidth(channel.reader)) {
                case 1:
                    beacon.Byte(channel.offset, static_cast<std::uint8_t>(field));
                    break;
                case 2:
                    beacon.U16(channel.offset, static_cast<std::uint16_t>(field));
                    break;
                default:
                    beacon.U32(channel.offset, field);
            }
        }
    }
    beacon.ObcSeconds(0xFFFFFFFF);
    return beacon;
}

// The windows of the program opened over a loading of the widest values every channel can
// show: all lowest, then all highest fields, each from a sender of ours.
class TextFits : public WindowTest {
  protected:
    void SetUp() override {
        testkit::LogBuilder log;
        log.TimeStamp("2026-03-02 23:06:48 UTC");
        log.Beacon(ExtremeBeacon(false, "QX0VLM"));
        log.TimeStamp("2026-03-02 23:06:58 UTC");
        log.Beacon(ExtremeBeacon(true, "QX0PRV"));
        OpenLogs({Log("extremes.kss", log)});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // The labels and lines below the grid at their longest.
    void WriteLongestLineTexts() {
        const Form1Ui& ui = form->ui();
        ui.Label6->setText(
            WidestText(ui.Label6->font(),
                       {QStringLiteral("VELMORRA (CQ     -> QX0VLM)"),
                        QStringLiteral("PERIVANE (CQ     -> QX0PRV)"),
                        QStringLiteral("WWWWWW -> WWWWWW"), QStringLiteral("@@@@@@ -> @@@@@@")}));
        ui.Label1->setText(QStringLiteral("2136-02-07 06:28:15"));
        ui.Label5->setText(QStringLiteral("2026-03-02 23:06:48"));
        // A live view's, after a long day of beacons with the oldest given way.
        ui.Text2->setText(QStringLiteral("#999999 / 999999, 1000 held"));
        QStringList captions;
        for (int channel = 0; channel < kChannelCount; ++channel) {
            captions << form->grid().CaptionWithUnit(channel);
        }
        ui.Frame1->setTitle(WidestText(ui.Frame1->font(), captions));
    }

    void ExpectWholeTexts(QWidget& window, const char* when) {
        EXPECT_EQ(Listed(CutTexts(window)), "") << when;
    }
};

TEST_F(TextFits, MainWindowShowsEveryTextWhole) {
    WriteLongestLineTexts();
    form->SetStatus(QStringLiteral("Read ") + folder.PathOf(std::string(300, 'f') + "/last.kss"));
    for (const int slot : {1, 2}) {
        form->ui().HScroll1->setValue(slot);
        WriteLongestLineTexts();
        for (int tab = 0; tab < kGridTabCount; ++tab) {
            form->grid().SSTab1->setCurrentIndex(tab);
            ExpectWholeTexts(*form, "as read");
            // A value beyond a red bound is written in bold.
            for (int channel = 0; channel < kChannelCount; ++channel) {
                form->grid().ShowLimitLevel(channel, LimitLevel::Red);
            }
            ExpectWholeTexts(*form, "in bold");
            for (int channel = 0; channel < kChannelCount; ++channel) {
                form->grid().ShowLimitLevel(channel, LimitLevel::InRange);
            }
        }
    }
}

// Every outlet in use at once, each at its longest text: a day of frames, a failure.
TEST_F(TextFits, StatusBarIndicatorsShowTheirTextsWhole) {
    const QList<OutletIndicator*> indicators = form->findChildren<OutletIndicator*>();
    ASSERT_EQ(indicators.size(), 5);
    for (const OutletState state :
         {OutletState::Working, OutletState::Waiting, OutletState::Failing, OutletState::Failed}) {
        for (OutletIndicator* indicator : indicators) {
            OutletHealth health;
            health.name = indicator->objectName().mid(9).toLower().toStdString();
            health.state = state;
            // A long day's frames; alerts are rarer.
            health.done = health.name == "alerts" ? 99999 : 9999999;
            // Only the sharing and the archive hold frames back; the archive up to 200,000.
            const bool holds = health.name == "sharing" || health.name == "archive";
            health.waiting = holds ? 199999 : 0;
            health.failed = 999999;
            // Refused frames wait for a person while the sharing works on.
            health.setAside = health.name == "sharing" ? 199999 : 0;
            indicator->Show(health);
        }
        QApplication::processEvents();
        ExpectWholeTexts(*form, StateName(state));
    }
}

// An outlet back at work says only its name: its indicator gives the room of the longer text
// it showed before back to the others.
TEST_F(TextFits, AnIndicatorIsAsWideAsWhatItShowsNow) {
    auto* archive = form->findChild<OutletIndicator*>(QStringLiteral("IndicatorArchive"));
    ASSERT_NE(archive, nullptr);
    OutletHealth health;
    health.name = "archive";
    health.state = OutletState::Working;
    archive->Show(health);
    QApplication::processEvents();
    const int working = archive->width();
    health.state = OutletState::Failing;
    health.waiting = 80;
    archive->Show(health);
    QApplication::processEvents();
    EXPECT_GT(archive->width(), working);
    health.state = OutletState::Working;
    health.waiting = 0;
    archive->Show(health);
    QApplication::processEvents();
    EXPECT_EQ(archive->width(), working);
}

TEST_F(TextFits, StatusLineIsShortenedAtItsEndWithTheWholeTextOnHover) {
    const QString text =
        QStringLiteral(
            "Connected to 127.0.0.1:8001 · 1141 beacons (#142–#1141) · recording to 2026-12-14.kss "
            "· NOT RECORDED: could not write ") +
        folder.PathOf(std::string(120, 'f') + "/2026-12-14.kss") +
        QStringLiteral(": no space left on device");
    form->SetStatus(text);
    const QString shown = form->ui().Text4->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Whatever shows is the text's own beginning: no fact is joined to another.
    EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("Connected to 127.0.0.1:8001 · 1141 beacons (#142–#1141)")))
        << shown.toStdString();
    EXPECT_EQ(form->ui().Text4->toolTip(), text);
    ExpectWholeTexts(*form, "status");
}

TEST_F(TextFits, AboutWindowShowsEveryTextWhole) {
    Info info;
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    ExpectWholeTexts(info, "about");
}

TEST_F(TextFits, StatisticsWindowShowsEveryColumnAtItsFirstSize) {
    form->MnuStatistics->trigger();
    StatisticsWindow* window = form->statisticsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ExpectWholeTexts(*window, "statistics");
}

TEST_F(TextFits, ConnectDialogShowsTheLongestAddressWhole) {
    ConnectDialog dialog({.host = "[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]", .port = 65535},
                         QStringLiteral("/home/operator/Documents"), form.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ExpectWholeTexts(dialog, "connect");
}

}  // namespace
}  // namespace hk::uitest
