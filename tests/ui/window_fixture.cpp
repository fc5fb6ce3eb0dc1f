/*
 * Shared helpers of the window tests. They cover a temporary folder that hands out QString paths,
 * a file dialog that answers from queues, a message sink that records every message, builders of
 * numbered beacons and logs, and the WindowTest fixture. The fixture builds Form1 with the
 * scripted dialog and recorded messages as its seams, counts each pause of a log opening and runs
 * the test's hook on it. It then runs StartUp with a program folder inside the temporary folder
 * and shows the window. OpenLogs and OpenWithOutcome queue the dialog's answer, only then trigger
 * File > Open, and wait for the opening to finish.
 */
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <fstream>

#include <unistd.h>

#include "channel_grid.h"
#include "channel_placement.h"
#include "channel_table.h"
#include "log_opening.h"
#include "start_up.h"

namespace hk::uitest {

namespace fs = std::filesystem;

QString TempFolder::PathOf(const std::string& name) const {
    return QFile::decodeName(folder_.Path(name).c_str());
}

QString TempFolder::Write(const std::string& name, const testkit::Bytes& bytes) const {
    // Parent folders are made first, so names such as "sub/a.kss" can be written.
    fs::create_directories(fs::path(folder_.Path(name)).parent_path());
    folder_.Write(name, std::span<const std::uint8_t>(bytes));
    return PathOf(name);
}

ChooserResult ScriptedChooser::ChooseLogs(QWidget*) {
    // The call is counted even when the script is empty, so a test can tell a cancelled dialog
    // from one never shown.
    ++calls;
    if (answers.empty()) {
        return {.outcome = ChooserResult::Outcome::Cancelled, .paths = {}};
    }
    ChooserResult answer = answers.front();
    answers.pop_front();
    return answer;
}

QString ScriptedChooser::ChooseLimitsFile(QWidget*, const QString& current) {
    // The starting file is recorded before the script is consulted, so it is kept for cancelled
    // calls too.
    limitsShownFirst.append(current);
    if (limitsFiles.empty()) {
        return {};
    }
    QString answer = limitsFiles.front();
    limitsFiles.pop_front();
    return answer;
}

void RecordingMessages::Show(QWidget*, const Message& message) { shown.push_back(message); }

testkit::BeaconBuilder NumberedBeacon(int number, std::string_view source) {
    testkit::BeaconBuilder beacon(source);
    // For example, number 250 puts raw 250 in channel 3 and the raw value closest to 2.5 in
    // channel 4.
    beacon.ChannelRaw(3, number);
    beacon.ChannelRaw(4, testkit::RawForValue(4, number / 100.0));
    return beacon;
}

std::string StampOf(int number) {
    char text[32];
    // Minutes and seconds wrap every hour: number 125 gives a stamp ending 10:02:05, and number
    // 3600 repeats the stamp of number 0.
    std::snprintf(text, sizeof text, "2017-07-28 10:%02d:%02d", (number / 60) % 60, number % 60);
    return text;
}

testkit::LogBuilder NumberedLog(int first, int count) {
    testkit::LogBuilder log;
    for (int number = first; number < first + count; ++number) {
        log.TimeStamp(StampOf(number));
        log.Beacon(NumberedBeacon(number));
    }
    return log;
}

const std::vector<WayToClose>& WaysToClose() {
    static const std::vector<WayToClose> ways = {
        {"Exit", [](Form1& window) { window.ui().MenuFileExit->trigger(); }},
        {"close box", [](Form1& window) { window.close(); }},
    };
    return ways;
}

bool WaitForOpening(Form1& window, int mostMilliseconds) {
    QElapsedTimer waited;
    waited.start();
    // Each turn lets events run for up to 20 ms, and the limit is checked only between turns.
    while (window.opening().Running()) {
        if (waited.elapsed() > mostMilliseconds) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

WindowTest::WindowTest() {
    auto scripted = std::make_unique<ScriptedChooser>();
    auto recording = std::make_unique<RecordingMessages>();
    // The raw pointers are taken before ownership moves into the seams. The window then owns both
    // objects, so the pointers stay valid while form lives.
    chooser = scripted.get();
    messages = recording.get();
    Form1Seams seams{.chooser = std::move(scripted), .messages = std::move(recording)};
    // loading is declared before form, so it is destroyed after the window that was given it.
    form = std::make_unique<Form1>(loading, std::move(seams));
    // eventRuns counts every pause, with or without a hook, so the hook's argument is the 1-based
    // number of that pause.
    QObject::connect(&form->opening(), &LogOpening::paused, [this] {
        ++eventRuns;
        if (whileEventsRun) {
            whileEventsRun(eventRuns);
        }
    });
    StartUp(*form, folder.PathOf("program"));
    form->show();
    // Lets the events queued by showing the window run before the test body starts.
    QApplication::processEvents();
}

WindowTest::~WindowTest() = default;

void WindowTest::OpenLogs(const QStringList& paths) {
    chooser->answers.push_back({.outcome = ChooserResult::Outcome::Chosen, .paths = paths});
    form->ui().MenuFileOpen->trigger();
    WaitForOpening();
}

void WindowTest::OpenWithOutcome(ChooserResult::Outcome outcome) {
    chooser->answers.push_back({.outcome = outcome, .paths = {}});
    form->ui().MenuFileOpen->trigger();
    WaitForOpening();
}

void WindowTest::WaitForOpening() {
    EXPECT_TRUE(uitest::WaitForOpening(*form)) << "the opening did not finish";
}

QString WindowTest::Log(const std::string& name, const testkit::LogBuilder& log) const {
    return folder.Write(name, log.bytes());
}

void WindowTest::ClickOption(int channel) {
    QTabBar* tabs = form->grid().SSTab1->tabBar();
    // The channel's tab is selected first, so that the page holding the option is the one shown.
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(PlaceOfChannel(channel).tab).center());
    QRadioButton* option = form->grid().Option1[channel];
    // On the round indicator: the caption only takes its text's width.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(7, option->height() / 2));
}

void WindowTest::ClickCheck1() {
    QCheckBox* box = form->ui().Check1;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
}

void WindowTest::ClickScrollArrow(bool right) {
    QScrollBar* bar = form->ui().HScroll1;
    // Four pixels in from the chosen end aims at the arrow at that end.
    const QPoint arrow(right ? bar->width() - 4 : 4, bar->height() / 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, arrow);
}

QString WindowTest::ValueText(int channel) const { return form->grid().Text1[channel]->text(); }
QString WindowTest::Status() const {
    // A text longer than the line's room is shortened there; its tip holds it whole.
    const QLineEdit* line = form->ui().Text4;
    return line->toolTip().isEmpty() ? line->text() : line->toolTip();
}
std::string WindowTest::InputPath() const {
    // LastLog gives null until a log has been loaded; that case becomes an empty string.
    const std::string* log = loading.LastLog();
    return log ? *log : std::string();
}

QString WindowTest::Position() const { return form->ui().Text2->text(); }

}  // namespace hk::uitest
