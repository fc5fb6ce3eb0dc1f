/*
 * Checks the main window's fixed layout and wiring against set values. The tests cover the
 * caption, size and placement; the menus' names, texts, mnemonics, shortcuts and order, including
 * the live-input and archive items; and the font of the window, its menus and its dialogs. They
 * also cover where each control sits in the client area and what it shows at start, and how the
 * channel grid spreads channels over its tabs. Exit, the close box, the writers, Info and the S
 * button are checked for hiding the window or emitting their signals. Widths may grow where the
 * font needs room, so those tests check lower bounds.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "archive_commands.h"
#include "channel_chart.h"
#include "channel_grid.h"
#include "channel_placement.h"
#include "live_input.h"
#include "program_info.h"
#include "window_fixture.h"
#include "window_font.h"

#include <QChartView>

namespace hk::uitest {
namespace {

using MainWindow = WindowTest;

TEST_F(MainWindow, HasAFixedClientAreaACaptionWithCreditAndAMinimiseButtonOnly) {
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Perivane / Velmorra HK Telemetry Decoder (%1)").arg(kCreditText));
    // 685 wide, or wider where the font needs more room.
    EXPECT_GE(form->ui().client->width(), 685);
    EXPECT_EQ(form->ui().client->height(), 573);
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(240, 240, 240));
    // The frame is centred on the screen's available area, within 2 pixels.
    const QPoint centre = form->screen()->availableGeometry().center();
    EXPECT_NEAR(form->frameGeometry().center().x(), centre.x(), 2);
    EXPECT_NEAR(form->frameGeometry().center().y(), centre.y(), 2);
}

TEST_F(MainWindow, MenuItemsCarryTheirNamesTextsMnemonicsAndShortcuts) {
    const Form1Ui& ui = form->ui();
    EXPECT_EQ(ui.MnuFile->title(), "&File");
    EXPECT_EQ(ui.MnuSettings->title(), "&TLM File");
    struct Case {
        QAction* action;
        const char* name;
        const char* text;
        bool visible;
        // An empty key sequence means the item has no shortcut.
        QKeySequence shortcut;
    };
    const Case cases[] = {
        {ui.MenuFileOpen, "MenuFileOpen", "&Open Kissfile", true, QKeySequence("Ctrl+O")},
        {ui.MnuOpenServerlog, "MnuOpenServerlog", "Open Serverlog", false, {}},
        {ui.MenuFileExit, "MenuFileExit", "E&xit", true, QKeySequence("Ctrl+Q")},
        {ui.WriteCSVFile, "WriteCSVFile", "Write &CSV File", true, {}},
        {ui.WriteTLMFile, "WriteTLMFile", "Write &TLM File", true, {}},
        {ui.MnuInfo, "MnuInfo", "&Info", true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action->objectName(), c.name);
        EXPECT_EQ(c.action->text(), c.text);
        EXPECT_EQ(c.action->isVisible(), c.visible) << c.name;
        EXPECT_EQ(c.action->shortcut(), c.shortcut) << c.name;
    }
    const LiveInput& live = form->live();
    const Case liveCases[] = {
        {live.MnuConnect, "MnuConnect", "&Connect to KISS Server…", true, {}},
        {live.MnuDisconnect, "MnuDisconnect", "&Disconnect", true, {}},
        {live.MnuFollow, "MnuFollow", "&Follow Last Log", true, {}},
    };
    for (const Case& c : liveCases) {
        EXPECT_EQ(c.action->objectName(), c.name);
        EXPECT_EQ(c.action->text(), c.text);
        EXPECT_EQ(c.action->isVisible(), c.visible) << c.name;
        EXPECT_EQ(c.action->shortcut(), c.shortcut) << c.name;
    }
    EXPECT_TRUE(live.MnuFollow->isCheckable());
    // The live items and sharing, then the archive's, sit between separators before Exit.
    const QList<QAction*> file = ui.MnuFile->actions();
    // 13 entries in the File menu: the two open items, the live items with the sharing items, and
    // the archive's items, with a separator before each of these groups and another before Exit.
    ASSERT_EQ(file.size(), 13);
    EXPECT_EQ(file[0], ui.MenuFileOpen);
    EXPECT_EQ(file[1], ui.MnuOpenServerlog);
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_EQ(file[3], live.MnuConnect);
    EXPECT_EQ(file[4], live.MnuDisconnect);
    EXPECT_EQ(file[5], live.MnuFollow);
    EXPECT_EQ(file[6], form->MenuFileSharing);
    EXPECT_EQ(file[7], form->MenuFileSendSetAsideAgain);
    EXPECT_TRUE(file[8]->isSeparator());
    EXPECT_EQ(file[9], form->archive().MnuAddToArchive);
    EXPECT_EQ(file[10], form->archive().MnuArchiveSettings);
    EXPECT_TRUE(file[11]->isSeparator());
    EXPECT_EQ(file[12], ui.MenuFileExit);
    // The TLM File menu holds just the two writers, in this order.
    EXPECT_EQ(ui.MnuSettings->actions(), (QList<QAction*>{ui.WriteCSVFile, ui.WriteTLMFile}));
    // "Info" is an item of the bar itself, without a menu of its own.
    EXPECT_TRUE(form->menuBar()->actions().contains(ui.MnuInfo));
    EXPECT_EQ(ui.MnuInfo->menu(), nullptr);
}

TEST_F(MainWindow, MenusOpenFromTheKeyboard) {
    struct Case {
        const char* keys;
        QMenu* menu;
    };
    const Case cases[] = {
        {"Alt+F", form->ui().MnuFile},
        {"Alt+T", form->ui().MnuSettings},
        {"F10", form->ui().MnuFile},
    };
    // Menus take keys only while the window is active, so the test waits for that before each key
    // sequence.
    const auto activate = [this] {
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(activate());
        QTest::keySequence(form.get(), QKeySequence(c.keys));
        EXPECT_TRUE(c.menu->isVisible()) << c.keys;
        // Escape closes the menu, a second one leaves the menu bar, as a user does.
        QTest::keyClick(c.menu, Qt::Key_Escape);
        EXPECT_FALSE(c.menu->isVisible()) << c.keys;
        // Leaving the menu bar means the next case starts from the window itself.
        QTest::keyClick(form->menuBar(), Qt::Key_Escape);
    }

    ASSERT_TRUE(activate());
    // Ctrl+O asks the chooser once, and Ctrl+Q hides the window.
    QTest::keySequence(form.get(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(chooser->calls, 1);
    QTest::keySequence(form.get(), QKeySequence("Ctrl+Q"));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, MenusDialogsAndMessageBoxesUseTheWindowsFace) {
    const QFont face = WindowFont();
    // A message box and a file dialog parented to the window, to check that they take on its font.
    QMessageBox box(QMessageBox::Information, "Error", "text", QMessageBox::Ok, form.get());
    QFileDialog dialog(form.get());
    struct Case {
        const char* what;
        QFont font;
    };
    const Case cases[] = {
        {"window", form->font()},
        {"File menu", form->ui().MnuFile->font()},
        {"TLM File menu", form->ui().MnuSettings->font()},
        {"menu bar", form->menuBar()->font()},
        {"message box", box.font()},
        {"file dialog", dialog.font()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.font.families(), face.families()) << c.what;
        // Each font has 8.25 points and normal weight, whichever widget holds it.
        EXPECT_DOUBLE_EQ(c.font.pointSizeF(), 8.25) << c.what;
        EXPECT_FALSE(c.font.bold()) << c.what;
    }
}

TEST_F(MainWindow, ControlsSitAtTheirPlacesWithTheirStartTexts) {
    struct Case {
        const char* name;
        // nullptr as the text means the widget's text is not checked.
        QRect place;  // in the client area
        const char* text;
    };
    const Case cases[] = {
        {"SSTab1", {8, 8, 673, 233}, nullptr},      {"Label6", {16, 248, 217, 17}, ""},
        {"Label3", {256, 248, 57, 17}, "OBC Time"}, {"Label1", {328, 248, 145, 17}, ""},
        {"Label4", {480, 248, 65, 17}, "RX Time"},  {"Label5", {560, 248, 121, 17}, ""},
        {"Frame1", {8, 264, 673, 273}, ""},         {"MSChart1", {16, 280, 657, 249}, nullptr},
        {"Command1", {8, 544, 33, 21}, "S"},        {"Text4", {48, 544, 457, 19}, ""},
        {"Text2", {520, 544, 65, 19}, ""},          {"HScroll1", {592, 544, 89, 25}, nullptr},
    };
    QWidget* client = form->ui().client;
    for (const Case& c : cases) {
        auto* widget = client->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        // Maps the widget's top-left corner into client-area coordinates, so widgets nested in
        // frames compare against the same origin.
        const QRect place(widget->mapTo(client, QPoint(0, 0)), widget->size());
        // Rows and heights as given; a width only grows where the font needs more room.
        EXPECT_EQ(place.y(), c.place.y()) << c.name;
        EXPECT_EQ(place.height(), c.place.height()) << c.name;
        EXPECT_GE(place.width(), c.place.width()) << c.name;
        EXPECT_GE(place.x(), c.place.x()) << c.name;
        if (c.text == nullptr) {
            continue;
        }
        // The text is read according to the widget's kind; a widget of another kind leaves it
        // empty.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            text = line->text();
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            text = button->text();
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            text = frame->title();
        }
        EXPECT_EQ(text, c.text) << c.name;
    }
    EXPECT_EQ(form->chart().MSChart1->toolTip(), "graphical value");
    // "B", underlined: Alt+B reaches it from the keyboard.
    EXPECT_EQ(form->ui().Check1->text(), "&B");
    EXPECT_EQ(form->ui().CheckOthers->text(), "Other &senders");
    EXPECT_TRUE(form->ui().Check1->isChecked());
    EXPECT_EQ(form->ui().HScroll1->minimum(), 1);
    EXPECT_EQ(form->ui().HScroll1->value(), 1);
    // Without tracking, the scroll bar changes its value only when the thumb is released.
    EXPECT_FALSE(form->ui().HScroll1->hasTracking());
}

TEST_F(MainWindow, TextsAndColoursOfLabelsAndLines) {
    const Form1Ui& ui = form->ui();
    EXPECT_TRUE(ui.Label6->font().bold());
    // Label6 is navy, RGB 0, 0, 128.
    EXPECT_EQ(ui.Label6->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_TRUE(ui.Label1->font().bold());
    EXPECT_TRUE(ui.Label5->font().bold());
    EXPECT_FALSE(ui.Label3->font().bold());
    EXPECT_TRUE(ui.Frame1->font().bold());
    // Frame1's caption is bold at 9.75 points.
    EXPECT_DOUBLE_EQ(ui.Frame1->font().pointSizeF(), 9.75);
    // The caption's weight and size stay with the caption.
    EXPECT_FALSE(ui.Check1->font().bold());
    EXPECT_FALSE(form->chart().MSChart1->font().bold());
    EXPECT_DOUBLE_EQ(ui.Check1->font().pointSizeF(), 8.25);
    // The status line shows grey text and cannot be edited.
    EXPECT_EQ(ui.Text4->palette().color(QPalette::Text), QColor(128, 128, 128));
    EXPECT_TRUE(ui.Text4->isReadOnly());
    EXPECT_FALSE(ui.Text4->hasFrame());
    EXPECT_TRUE(ui.Text2->isReadOnly());
    EXPECT_FALSE(ui.Text2->hasFrame());
    EXPECT_TRUE(ui.Text2->alignment().testFlag(Qt::AlignRight));
}

// The grid spreads its channels over three tabs and starts on the first. Each channel has a radio
// button, a value box and a unit label on one row.
TEST_F(MainWindow, GridHasThreeTabsAndOneRowPerChannelOnItsTab) {
    const ChannelGrid& grid = form->grid();
    ASSERT_EQ(grid.SSTab1->count(), 3);
    EXPECT_EQ(grid.SSTab1->tabText(0), "CDH/EPS");
    EXPECT_EQ(grid.SSTab1->tabText(1), "Solar");
    EXPECT_EQ(grid.SSTab1->tabText(2), "IMU");
    EXPECT_EQ(grid.SSTab1->currentIndex(), 0);

    for (int channel = 0; channel < kChannelCount; ++channel) {
        // PlaceOfChannel gives the channel's tab, row and column.
        const GridPlace place = PlaceOfChannel(channel);
        QRadioButton* option = grid.Option1[channel];
        QLineEdit* value = grid.Text1[channel];
        QLabel* unit = grid.Label2[channel];
        EXPECT_EQ(option->parentWidget(), grid.SSTab1->widget(place.tab)) << channel;
        EXPECT_EQ(option->objectName(), QStringLiteral("Option1(%1)").arg(channel));
        // The places of a row, or wider where the font needs more room.
        const GridRowWidths& widths = grid.rowWidths;
        // The value box and unit label sit at the grid's shared offsets from the row's option.
        EXPECT_EQ(value->x() - option->x(), widths.valueOffset) << channel;
        EXPECT_EQ(unit->x() - option->x(), widths.unitOffset) << channel;
        EXPECT_GE(widths.valueOffset, 128);
        EXPECT_GE(widths.unitOffset, 184);
        EXPECT_EQ(value->y(), option->y()) << channel;
        EXPECT_EQ(unit->y(), option->y()) << channel;
        // The 32-bit counters without a unit run on through the unit's room.
        const bool wide = channel == 100 || channel == 101;
        EXPECT_EQ(value->size(), QSize(wide ? widths.WideValue() : widths.value, 19)) << channel;
        EXPECT_GE(value->width(), wide ? 81 : 49) << channel;
        EXPECT_TRUE(value->isReadOnly());
        EXPECT_TRUE(value->text().isEmpty());
        // Value boxes start on the window's background.
        EXPECT_EQ(value->palette().color(QPalette::Base), QColor(240, 240, 240)) << channel;
        // Positions are compared relative to channel 0's row, so the tab's frame, which depends on
        // the style, drops out.
        const GridRowGeometry first =
            RowGeometry({.tab = 0, .row = 0, .column = 0}, widths.columnPitch);
        const GridRowGeometry row = RowGeometry(place, widths.columnPitch);
        const QWidget* firstOption = grid.Option1[0];
        EXPECT_EQ(option->x() - firstOption->x(), row.optionX - first.optionX) << channel;
        EXPECT_EQ(option->y() - firstOption->y(), row.top - first.top) << channel;
    }
    // The first row at 8, 32 in the tab control, give or take the style's frame.
    const QPoint first = grid.Option1[0]->mapTo(grid.SSTab1, QPoint(0, 0));
    EXPECT_NEAR(first.x(), 8, 1);
    EXPECT_NEAR(first.y(), 32, 1);
    // Channel 14's value is shown in grey and channel 13's is not.
    EXPECT_EQ(grid.Text1[14]->palette().color(QPalette::Text), QColor(128, 128, 128));
    EXPECT_NE(grid.Text1[13]->palette().color(QPalette::Text), QColor(128, 128, 128));
}

TEST_F(MainWindow, ExitAndTheCloseBoxEndTheWindowAtOnce) {
    for (const WayToClose& c : WaysToClose()) {
        form->show();
        ASSERT_TRUE(form->isVisible());
        c.close(*form);
        EXPECT_FALSE(form->isVisible()) << c.how;
        // Closing the window shows no message.
        EXPECT_EQ(messages->shown.size(), 0U) << c.how;
    }
}

TEST_F(MainWindow, WritersInfoAndScreenshotAreHandedOn) {
    const Form1Ui& ui = form->ui();
    QSignalSpy csv(form.get(), &Form1::writeCsvRequested);
    QSignalSpy tlm(form.get(), &Form1::writeTlmRequested);
    QSignalSpy info(form.get(), &Form1::infoRequested);
    QSignalSpy screenshot(form.get(), &Form1::screenshotRequested);
    ui.WriteCSVFile->trigger();
    ui.WriteTLMFile->trigger();
    // Each trigger emits once, so two triggers of the TLM writer emit twice.
    ui.WriteTLMFile->trigger();
    ui.MnuInfo->trigger();
    QTest::mouseClick(ui.Command1, Qt::LeftButton);
    EXPECT_EQ(csv.count(), 1);
    EXPECT_EQ(tlm.count(), 2);
    EXPECT_EQ(info.count(), 1);
    EXPECT_EQ(screenshot.count(), 1);
}

}  // namespace
}  // namespace hk::uitest
