#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "file_chooser.h"
#include "form1_ui.h"
#include "loading.h"
#include "message_boxes.h"
#include "opening_display.h"
#include "store_statistics.h"
#include "window_outlets.h"

class QMenu;

namespace hk {

class ArchiveCommands;
class BeaconView;
class ChannelChart;
class ChartMouse;
class ChannelGrid;
class LiveInput;
class LimitsCommand;
class LiveSharing;
class LogOpening;
class StationStatus;
class RedAlertNotices;
class SavingCommands;
class StatisticsWindow;

// Stand-ins for the parts of the window that need a person: tests replace them.
struct Form1Seams {
    std::unique_ptr<FileChooser> chooser;    // the open dialog by default
    std::unique_ptr<MessageBoxes> messages;  // real message boxes by default
};

// The main window: a view of one loading. It wires the grid, the beacon view, the chart, the
// opening of logs and the saving commands together; each of them lives in its own file.
class Form1 : public QMainWindow, private OpeningDisplay {
    Q_OBJECT

  public:
    explicit Form1(Loading& loading, Form1Seams seams = {}, QWidget* parent = nullptr);
    ~Form1() override;

    // Store reset, captions and units of the grid.
    void InitChannelLabels();
    // Highlight, chart caption, the beacon at the scroll position and the plot of a channel.
    void SelectChannel(int index);
    // The channel step places further in the grid selected, its option on and its tab shown.
    void StepChannel(int step);
    void PlotChannel(int index);
    // Plots again after live beacons joined.
    void PlotJoined();
    // Both begin an opening that reads on from the event loop (opening().finished()).
    void OpenLogs();
    // Logs named at start, opened as one loading as if chosen in the dialog.
    void OpenLogsAtStart(const QStringList& paths);
    void ShowScreenshotButton(bool shown);
    void SetStatus(const QString& text);
    // The bounds the value boxes, the chart and the statistics are shown against.
    void SetLimits(const Limits& limits);
    // View > Channel Statistics: opens the window, or brings it to the front.
    void ShowStatistics();
    // Opening, the writers and "S" are unavailable while a batch runs (or a picture is taken).
    void SetBatchRunning(bool running);

    // The channel last chosen in the grid.
    int SelectedChannel() const { return SelectedChannel_; }
    // The decimal separator of the grid and of every file written, read once from the locale.
    const std::string& DecimalSeparator() const { return decimalSeparator_; }

    const Form1Ui& ui() const { return ui_; }
    ChannelGrid& grid() { return *grid_; }
    ChannelChart& chart() { return *chart_; }
    ChartMouse& chartMouse() { return *chartMouse_; }
    BeaconView& view() { return *view_; }
    LogOpening& opening() { return *opening_; }
    MessageBoxes& messages() { return *messages_; }
    SavingCommands& saving() { return *saving_; }
    LiveInput& live() { return *live_; }
    QAction* MenuFileSharing = nullptr;
    // Enabled while frames the server refused lie set aside in the spool.
    QAction* MenuFileSendSetAsideAgain = nullptr;
    LiveSharing& sharing() { return *sharing_; }
    RedAlertNotices& redAlerts() { return *redAlerts_; }
    ArchiveCommands& archive() { return *archive_; }
    LimitsCommand& limitsCommand() { return *limits_; }
    const Loading& loading() const { return loading_; }
    const StoreStatistics& statistics() const { return statistics_; }
    // The statistics window once it was opened, else nullptr.
    StatisticsWindow* statisticsWindow() const { return statisticsWindow_; }
    QAction* MnuStatistics = nullptr;

  signals:
    // The writers, the About window and the screenshot connect here.
    void writeCsvRequested();
    void writeTlmRequested();
    void infoRequested();
    void screenshotRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Logs dropped from the file manager open as one loading, as if chosen in the dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Gives the position text the room its text needs, never less than a log's needs.
    void FitPositionText();
    // The constructor's steps, in order.
    // Title, frame, font and colours; logs may be dropped on it.
    void SetUpWindow();
    // The client area with the grid, the chart and the beacon view.
    void BuildViews();
    // The saving commands, answering the window's requests, and the chart's mouse.
    void BuildCommands();
    void BuildLiveInput();
    // File > Sharing… and the sharing of live beacons (form1_sharing.cpp).
    void BuildSharing();
    void AskForSharing();
    void ShowSetAsideFrames();
    // Adding to the archive, its settings, the Trends window and the stations of a beacon.
    void BuildArchive();
    // The places live beacons go, once every part of the window they go to is built.
    void BuildOutlets();
    void BuildStationStatus(QMenu* viewMenu);
    // Grid options, Check1, the scroll bar, the screenshot button and the channel keys.
    void ConnectControls();
    void ConnectMenus();
    // Desktop notifications of red crossings in live passes, switched in the View menu.
    void BuildRedAlerts();
    // Fixed to the size of its contents, in the middle of the screen.
    void FixSizeAndCentre();

    // As a click on the channel's option does, from elsewhere: the channel selected, its
    // option on and its tab shown.
    void SelectChannelAsIfClicked(int index);
    // Asked for from another window (a notification, the statistics, a trend): the beacon in
    // the slot with the channel selected, the window brought to the front.
    void ShowInFront(int slot, int channel);

    // What the opening tells the window.
    void LoadingBegun() override;
    void ShowStatus(const QString& text) override { SetStatus(text); }
    void LogRead() override;
    void BatchRunning(bool running) override;
    // After new beacons: statistics, and the statistics window when it is open.
    void CountNewBeacons();

    QImage CaptureForScreenshot();
    void CentreOnScreen();

    Loading& loading_;
    std::string decimalSeparator_;
    int SelectedChannel_ = 0;
    std::unique_ptr<FileChooser> chooser_;
    std::unique_ptr<MessageBoxes> messages_;
    Form1Ui ui_;
    std::unique_ptr<ChannelGrid> grid_;
    std::unique_ptr<ChannelChart> chart_;
    std::unique_ptr<BeaconView> view_;
    std::unique_ptr<LogOpening> opening_;
    SavingCommands* saving_ = nullptr;  // a child of the window
    ChartMouse* chartMouse_ = nullptr;  // a child of the window
    StoreStatistics statistics_;
    StatisticsWindow* statisticsWindow_ = nullptr;  // a child of the window
    // The status line's whole text, before it is shortened to fit.
    QString status_;
    // The position text's width at its longest in a log; it grows to the left for longer.
    int positionWidth_ = 0;
    LiveInput* live_ = nullptr;             // a child of the window
    LiveSharing* sharing_ = nullptr;        // a child of the window
    RedAlertNotices* redAlerts_ = nullptr;  // a child of the window
    // The beacons that had given way when the chart was last plotted.
    std::int64_t givenWayPlotted_ = 0;
    ArchiveCommands* archive_ = nullptr;  // a child of the window
    std::unique_ptr<WindowOutlets> outlets_;
    StationStatus* station_ = nullptr;  // a child of the window
    LimitsCommand* limits_ = nullptr;   // a child of the window
};

}  // namespace hk
