#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "file_chooser.h"
#include "form1.h"
#include "loading.h"
#include "log_builder.h"
#include "message_boxes.h"
#include "test_files.h"

class QLineEdit;
class QRadioButton;

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace hk::uitest {

// The shared temporary folder, with the window's QString paths.
class TempFolder {
  public:
    std::filesystem::path path() const { return folder_.path(); }
    // Writes the bytes into a file of this folder (folders on the way made) and gives its path.
    QString Write(const std::string& name, const testkit::Bytes& bytes) const;
    QString PathOf(const std::string& name) const;

  private:
    testkit::TempFolder folder_;
};

// Answers the open dialog from a script; an empty script cancels.
class ScriptedChooser : public FileChooser {
  public:
    ChooserResult ChooseLogs(QWidget* parent) override;
    QString ChooseLimitsFile(QWidget* parent, const QString& current) override;
    std::deque<ChooserResult> answers;
    int calls = 0;
    // The limits files chosen, one a call; an empty script cancels.
    std::deque<QString> limitsFiles;
    QStringList limitsShownFirst;
};

class RecordingMessages : public MessageBoxes {
  public:
    void Show(QWidget* parent, const Message& message) override;
    std::vector<Message> shown;
};

// A beacon from the given sender whose RXCount (channel 3) is the given number and whose
// "CDH 1.5V" (channel 4) is number / 100 volts.
testkit::BeaconBuilder NumberedBeacon(int number, std::string_view source = "QX0PRV");

// count beacons numbered from first, each after its own time stamp 2017-07-28 10:mm:ss.
testkit::LogBuilder NumberedLog(int first, int count);

// The time stamp NumberedLog writes before the beacon with this number.
std::string StampOf(int number);

// "Exit" and the close box, the two ways a user ends the program.
struct WayToClose {
    const char* how;
    std::function<void(Form1&)> close;
};
const std::vector<WayToClose>& WaysToClose();

// Lets events run until the window's opening of logs has finished, for at most a generous
// while; whether it finished. An opening reads on from the event loop, one slice a turn.
bool WaitForOpening(Form1& window, int mostMilliseconds = 15000);

// The main window after start-up, shown on the offscreen platform, with a scripted dialog,
// recorded message boxes and a hook that runs each time an opening hands the event loop back
// (before each log and between the slices of a large one) or the window repaints for a picture.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest();
    ~WindowTest() override;

    // File > Open Kissfile with the dialog answering the given paths; returns once the
    // opening has finished.
    void OpenLogs(const QStringList& paths);
    void OpenWithOutcome(ChooserResult::Outcome outcome);
    // Fails the test when the opening does not finish.
    void WaitForOpening();
    // A fixture log in the test folder.
    QString Log(const std::string& name, const testkit::LogBuilder& log) const;

    void ClickOption(int channel);
    void ClickCheck1();
    void ClickScrollArrow(bool right);

    QString ValueText(int channel) const;
    QString Status() const;
    QString Position() const;
    // The log the outputs are named after: the last the loading came to, "" before any.
    std::string InputPath() const;

    TempFolder folder;
    Loading loading;
    ScriptedChooser* chooser = nullptr;
    RecordingMessages* messages = nullptr;
    // Runs with the 1-based number of each hand-back of the event loop during a batch.
    std::function<void(int)> whileEventsRun;
    int eventRuns = 0;
    std::unique_ptr<Form1> form;
};

}  // namespace hk::uitest
