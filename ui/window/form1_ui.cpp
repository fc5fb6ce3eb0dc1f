#include "form1_ui.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

#include "beacon_view.h"
#include "channel_table.h"
#include "qt_texts.h"
#include "text_room.h"
#include "ui_colours.h"
#include "window_font.h"

namespace hk {

namespace {

QFont Bold(QFont font) {
    font.setBold(true);
    return font;
}

// Set in full, so that nothing of the bold frame caption is passed on to the frame's contents.
QFont Plain(QFont font) {
    font.setBold(false);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A borderless read-only line on the window background, as the status and position texts are.
QLineEdit* MakeTextLine(QWidget* parent, const char* name, const QRect& place) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(place);
    line->setReadOnly(true);
    line->setFrame(false);
    line->setFocusPolicy(Qt::NoFocus);
    // Logs dropped here go to the window.
    line->setAcceptDrops(false);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Base, kWindowColour);
    line->setPalette(palette);
    return line;
}

QAction* MakeAction(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void BuildMenu(QMainWindow* window, Form1Ui& ui) {
    QMenuBar* bar = window->menuBar();
    ui.MnuFile = bar->addMenu(QStringLiteral("&File"));
    ui.MnuFile->setObjectName(QStringLiteral("MnuFile"));
    ui.MenuFileOpen = MakeAction(ui.MnuFile, "MenuFileOpen", QStringLiteral("&Open Kissfile"));
    ui.MenuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ui.MnuOpenServerlog =
        MakeAction(ui.MnuFile, "MnuOpenServerlog", QStringLiteral("Open Serverlog"));
    ui.MnuOpenServerlog->setVisible(false);
    ui.MenuFileExit = MakeAction(ui.MnuFile, "MenuFileExit", QStringLiteral("E&xit"));
    ui.MenuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    ui.MnuSettings = bar->addMenu(QStringLiteral("&TLM File"));
    ui.MnuSettings->setObjectName(QStringLiteral("MnuSettings"));
    ui.WriteCSVFile = MakeAction(ui.MnuSettings, "WriteCSVFile", QStringLiteral("Write &CSV File"));
    ui.WriteTLMFile = MakeAction(ui.MnuSettings, "WriteTLMFile", QStringLiteral("Write &TLM File"));

    ui.MnuInfo = bar->addAction(QStringLiteral("&Info"));
    ui.MnuInfo->setObjectName(QStringLiteral("MnuInfo"));
}

// The widest text the spacecraft label can show: one of ours, or another sender's address
// written with the widest character.
QString WidestSpacecraftLabel(const QFont& font) {
    QStringList labels;
    for (const Spacecraft& spacecraft : kSpacecraft) {
        const std::string address = QStringLiteral("%1 -> %2")
                                        .arg(FromLatin1(kBeaconDestination), -6)
                                        .arg(FromLatin1(spacecraft.callSign), -6)
                                        .toStdString();
        labels << SpacecraftLabel(address);
    }
    QStringList characters;
    for (char c = ' '; c < 0x7F; ++c) {
        characters << QString(QLatin1Char(c));
    }
    const QString six = WidestText(font, characters).repeated(6);
    labels << six + QStringLiteral(" -> ") + six;
    return WidestText(font, labels);
}

}  // namespace

Form1Ui BuildForm1Ui(QMainWindow* window) {
    Form1Ui ui;
    BuildMenu(window, ui);

    ui.client = new QWidget(window);
    ui.client->setObjectName(QStringLiteral("Form1Client"));
    ui.client->setFixedSize(kClientWidth, kClientHeight);
    window->setCentralWidget(ui.client);
    QWidget* client = ui.client;
    // The face itself, not the client's copy of it: a copy does not hold on to its size when
    // the program's font changes later, and the controls in the bold caption's frame would
    // take the caption's.
    const QFont font = WindowFont();

    ui.Label6 = MakeLabel(client, "Label6", {16, 248, 217, 17});
    ui.Label6->setFont(Bold(font));
    QPalette navy = ui.Label6->palette();
    navy.setColor(QPalette::WindowText, kNavyText);
    ui.Label6->setPalette(navy);
    ui.Label3 = MakeLabel(client, "Label3", {256, 248, 57, 17}, QStringLiteral("OBC Time"));
    ui.Label1 = MakeLabel(client, "Label1", {328, 248, 145, 17});
    ui.Label1->setFont(Bold(font));
    ui.Label4 = MakeLabel(client, "Label4", {480, 248, 65, 17}, QStringLiteral("RX Time"));
    ui.Label5 = MakeLabel(client, "Label5", {560, 248, 121, 17});
    ui.Label5->setFont(Bold(font));

    ui.Frame1 = new QGroupBox(client);
    ui.Frame1->setObjectName(QStringLiteral("Frame1"));
    ui.Frame1->setGeometry(8, 264, 673, 273);
    QFont frameFont = Bold(font);
    frameFont.setPointSizeF(9.75);
    ui.Frame1->setFont(frameFont);

    // The check box sits on the chart's lower right corner; the chart is put beneath it later.
    ui.Check1 = new QCheckBox(QStringLiteral("&B"), ui.Frame1);
    ui.Check1->setObjectName(QStringLiteral("Check1"));
    // A little wider than its place to the left, so that the caption is not cut off.
    ui.Check1->setGeometry(634, 248, 31, 17);
    ui.Check1->setFont(Plain(font));
    ui.Check1->setChecked(true);
    // Beacons of other senders are decoded with a calibration not theirs: off the chart unless
    // asked for.
    ui.CheckOthers = new QCheckBox(QStringLiteral("Other &senders"), ui.Frame1);
    ui.CheckOthers->setObjectName(QStringLiteral("CheckOthers"));
    ui.CheckOthers->setFont(Plain(font));
    ui.CheckOthers->adjustSize();
    ui.CheckOthers->move(665 - ui.CheckOthers->width(), 0);

    ui.Command1 = new QPushButton(QStringLiteral("S"), client);
    ui.Command1->setObjectName(QStringLiteral("Command1"));
    ui.Command1->setGeometry(8, 544, 33, 21);

    ui.Text4 = MakeTextLine(client, "Text4", {48, 544, 457, 19});
    QPalette grey = ui.Text4->palette();
    grey.setColor(QPalette::Text, kGreyText);
    ui.Text4->setPalette(grey);
    ui.Text2 = MakeTextLine(client, "Text2", {520, 544, 65, 19});
    ui.Text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ui.HScroll1 = new QScrollBar(Qt::Horizontal, client);
    ui.HScroll1->setObjectName(QStringLiteral("HScroll1"));
    ui.HScroll1->setGeometry(592, 544, 89, 25);
    ui.HScroll1->setRange(1, 1);
    ui.HScroll1->setValue(1);
    ui.HScroll1->setSingleStep(1);
    ui.HScroll1->setPageStep(1);
    // The position changes when the dragged thumb is let go, not while it moves.
    ui.HScroll1->setTracking(false);
    return ui;
}

void FitToTexts(const Form1Ui& ui, QWidget* grid, QWidget* chart) {
    constexpr int kLeft = 16;
    constexpr int kRight = 4;
    const QString stamp = WidestStamp(ui.Label1->font());
    // The line below the grid, right to left: label, its least width, the gap before it.
    struct Place {
        QLabel* label;
        int width;
        int gapBefore;
    };
    const Place line[] = {
        {ui.Label5, std::max(121, LabelWidthFor(*ui.Label5, stamp)), 15},
        {ui.Label4, std::max(65, LabelWidthFor(*ui.Label4, ui.Label4->text())), 7},
        {ui.Label1, std::max(145, LabelWidthFor(*ui.Label1, stamp)), 15},
        {ui.Label3, std::max(57, LabelWidthFor(*ui.Label3, ui.Label3->text())), 23},
    };
    int lineWidth =
        kLeft + kRight +
        std::max(217, LabelWidthFor(*ui.Label6, WidestSpacecraftLabel(ui.Label6->font())));
    for (const Place& place : line) {
        lineWidth += place.width + place.gapBefore;
    }
    const int width = std::max({kClientWidth, grid->x() + grid->width() + kRight, lineWidth});
    ui.client->setFixedSize(width, kClientHeight);
    grid->resize(width - grid->x() - kRight, grid->height());

    int right = width - kRight;
    for (const Place& place : line) {
        place.label->setGeometry(right - place.width, place.label->y(), place.width,
                                 place.label->height());
        right = place.label->x() - place.gapBefore;
    }
    ui.Label6->setGeometry(kLeft, ui.Label6->y(), right - kLeft, ui.Label6->height());

    const int frameWidth = width - ui.Frame1->x() - kRight;
    ui.Frame1->resize(frameWidth, ui.Frame1->height());
    constexpr int kInFrame = 8;
    chart->resize(frameWidth - 2 * kInFrame, chart->height());
    ui.Check1->move(frameWidth - kInFrame - ui.Check1->width(), ui.Check1->y());
    ui.CheckOthers->move(frameWidth - kInFrame - ui.CheckOthers->width(), ui.CheckOthers->y());

    ui.HScroll1->move(width - kRight - ui.HScroll1->width(), ui.HScroll1->y());
    QStringList digits;
    for (char digit = '0'; digit <= '9'; ++digit) {
        digits << QString(QLatin1Char(digit));
    }
    const QString d = WidestText(ui.Text2->font(), digits).repeated(4);
    PlacePositionText(ui,
                      std::max(65, LineEditWidthFor(*ui.Text2, QStringLiteral("#%1 / %1").arg(d))));
}

void PlacePositionText(const Form1Ui& ui, int width) {
    ui.Text2->setGeometry(ui.HScroll1->x() - 7 - width, ui.Text2->y(), width, ui.Text2->height());
    ui.Text4->resize(ui.Text2->x() - 15 - ui.Text4->x(), ui.Text4->height());
}

}  // namespace hk
