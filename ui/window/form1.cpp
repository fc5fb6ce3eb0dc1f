/*
 * Builds the main window and wires its parts around one shared Loading: the grid, chart and beacon
 * view show it, LogOpening fills it from files, LiveInput fills it from a connection, and saving,
 * archive, sharing and red-alert commands read from it. The constructor's steps run in a fixed
 * order because later steps take pointers or references to parts made by earlier ones, and the
 * outlets list needs sharing, alerts and archive to exist. Live beacons go through LiveInput's
 * hooks into statistics, view, chart and archive, then to the outlets. Opening reports back
 * through the private OpeningDisplay overrides, which reset or refresh the same views.
 * SetBatchRunning and drag-and-drop refuse new openings while a batch or a connection holds the
 * loading.
 */
#include "form1.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "archive_commands.h"
#include "beacon_decoder.h"
#include "beacon_view.h"
#include "channel_chart.h"
#include "channel_grid.h"
#include "channel_placement.h"
#include "chart_mouse.h"
#include "desktop_notifications.h"
#include "display_text.h"
#include "elided_text.h"
#include "file_chooser.h"
#include "keyboard_steps.h"
#include "limits_command.h"
#include "live_archiving.h"
#include "live_input.h"
#include "live_settings.h"
#include "live_sharing.h"
#include "log_drop.h"
#include "log_opening.h"
#include "message_boxes.h"
#include "one_line_text.h"
#include "program_info.h"
#include "red_alert_notices.h"
#include "saving_commands.h"
#include "server_input.h"
#include "station_health.h"
#include "station_status.h"
#include "statistics_window.h"
#include "text_room.h"
#include "ui_colours.h"
#include "window_capture.h"
#include "window_font.h"

namespace hk {

namespace {

// The channel selected once a log has been read, in LogRead.
constexpr int kChannelAfterReading = 3;

}  // namespace

// Each seam left empty falls back to the real dialog or message boxes; tests pass their own. The
// separator is read from the system locale once and handed to every part that formats numbers.
Form1::Form1(Loading& loading, Form1Seams seams, QWidget* parent)
    : QMainWindow(parent),
      loading_(loading),
      decimalSeparator_(DecimalSeparatorFor(QLocale::system().decimalPoint().toStdString())),
      chooser_(seams.chooser ? std::move(seams.chooser) : std::make_unique<DialogFileChooser>()),
      messages_(seams.messages ? std::move(seams.messages)
                               : std::make_unique<DialogMessageBoxes>()) {
    SetUpWindow();
    BuildViews();

    // Made after the views because its callbacks into this window (LoadingBegun, LogRead) use the
    // grid, the view and the chart. The cast picks the private OpeningDisplay base as the
    // interface the opening talks to.
    opening_ = std::make_unique<LogOpening>(loading_, *chooser_, *messages_, this,
                                            static_cast<OpeningDisplay&>(*this));
    BuildCommands();
    // Must come before BuildSharing, which places its menu items after LiveInput's Follow item,
    // and before BuildOutlets, whose source hook asks LiveInput whether a connection is active.
    BuildLiveInput();
    BuildSharing();
    ConnectControls();
    ConnectMenus();
    // Red alerts come before the archive because BuildArchive builds the station status, whose
    // health hook reads redAlerts_.
    BuildRedAlerts();
    BuildArchive();
    // Last among the parts: the outlets take references to the archive's live part, the sharing
    // and the red alerts.
    BuildOutlets();
    FixSizeAndCentre();
}

void Form1::SetUpWindow() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Perivane / Velmorra HK Telemetry Decoder (%1)")
                       .arg(QString::fromUtf8(kCreditText)));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowColour);
    palette.setColor(QPalette::Button, kWindowColour);
    setPalette(palette);
    setAcceptDrops(true);
}

void Form1::BuildViews() {
    // The grid and chart below are placed into widgets this builds, so it runs first.
    ui_ = BuildForm1Ui(this);
    grid_ = std::make_unique<ChannelGrid>(ui_.client, decimalSeparator_);
    QFont chartFont = WindowFont();
    // Weight set outright: otherwise the chart takes it from the bold frame caption.
    chartFont.setBold(false);
    chart_ = std::make_unique<ChannelChart>(ui_.Frame1, chartFont, decimalSeparator_);
    FitToTexts(ui_, grid_->SSTab1, chart_->MSChart1);
    // Taken after FitToTexts, so it is the width laid out for a log's position text;
    // FitPositionText never goes below it.
    positionWidth_ = ui_.Text2->width();
    // A live view's position ("#4882 / 4882, 1000 held") needs more room than a log's.
    connect(ui_.Text2, &QLineEdit::textChanged, this, &Form1::FitPositionText);
    view_ = std::make_unique<BeaconView>(loading_, *grid_,
                                         BeaconViewControls{.Label1 = ui_.Label1,
                                                            .Label5 = ui_.Label5,
                                                            .Label6 = ui_.Label6,
                                                            .Text2 = ui_.Text2,
                                                            .HScroll1 = ui_.HScroll1},
                                         decimalSeparator_);
    // The view keeps a pointer to the statistics' limits, so later SetLimits calls reach it
    // without another call here.
    view_->SetLimits(&statistics_.limits());
}

void Form1::BuildCommands() {
    // A child of the window, so Qt deletes it with the window. The hooks read the view and the
    // status line at the moment a command runs, not when it is built.
    saving_ = new SavingCommands(
        loading_, decimalSeparator_,
        SavingHooks{.beaconOnView = [this] { return view_->OnView(); },
                    .showStatus = [this](const QString& text) { SetStatus(text); },
                    .captureWindow = [this] { return CaptureForScreenshot(); }},
        *messages_, this);
    connect(this, &Form1::writeTlmRequested, saving_, &SavingCommands::WriteTLMFile);
    connect(this, &Form1::writeCsvRequested, saving_, &SavingCommands::WriteCSVFile);
    connect(this, &Form1::screenshotRequested, saving_, &SavingCommands::SaveScreenshot);
    connect(this, &Form1::infoRequested, saving_, &SavingCommands::ShowInfo);
    // The hooks give the chart's mouse the stored beacons and the selected channel as they are
    // when the mouse acts; a chosen slot moves the scroll bar, which updates the view and the
    // marked row.
    chartMouse_ = new ChartMouse(
        *chart_, decimalSeparator_,
        ChartMouseHooks{.beacons = [this] { return loading_.StoredBeacons(); },
                        .channel = [this] { return SelectedChannel_; },
                        .showBeacon = [this](int slot) { ui_.HScroll1->setValue(slot); },
                        .beaconNumber = [this](int slot) { return loading_.BeaconNumber(slot); }},
        this);
}

void Form1::BuildLiveInput() {
    // The hooks' lambdas are called only once a connection or following runs, by which time
    // opening_, archive_ and outlets_ all exist.
    live_ = new LiveInput(
        loading_, ui_.MnuFile, ui_.MenuFileExit,
        LiveInputHooks{.showStatus = [this](const QString& text) { SetStatus(text); },
                       .statusShown = [this] { return status_; },
                       .busy = [this] { return opening_->Running(); },
                       .openLog =
                           [this](const QString& path, auto opened) {
                               // Newest: a log opened from live input keeps the newest beacons
                               // when the store is full.
                               opening_->OpenGiven({path}, opened, StoreRule::Newest);
                           },
                       .beaconsJoined =
                           [this](std::int32_t countBefore, std::int32_t) {
                               // Statistics first, so the view and the chart are drawn against
                               // counts that include the new beacons; countBefore tells the view
                               // where the joined ones start.
                               CountNewBeacons();
                               view_->ShowJoined(countBefore);
                               PlotJoined();
                               // Guarded: BuildArchive runs after this method.
                               if (archive_ != nullptr) {
                                   archive_->BeaconsJoined();
                               }
                           },
                       .showNewest = [this] { ui_.HScroll1->setValue(loading_.BeaconCount()); },
                       .connectionActive = [this](bool) { SetBatchRunning(false); },
                       // The other places live beacons go: one list, built in BuildOutlets.
                       .beaconArrived =
                           [this](const BeaconRecord& record) { outlets_->BeaconArrived(record); },
                       .batchEnded = [this] { outlets_->BatchEnded(); }},
        this);
}

// The status bar shows each outlet in use; the message line keeps the loading's result.
void Form1::BuildStationStatus(QMenu* viewMenu) {
    // The hook is rerun whenever the status bar refreshes and yields five entries in a fixed
    // order: connection, recording, sharing, archive, alerts. A part not running reports OffHealth
    // with its name.
    station_ = new StationStatus(
        statusBar(), viewMenu,
        [this] {
            std::vector<OutletHealth> outlets;
            const bool connected = live_ != nullptr && live_->Active();
            // Read once so the connection and recording entries describe the same moment of the
            // link.
            const LiveLinkStatus link = connected ? live_->server().LinkStatus() : LiveLinkStatus{};
            outlets.push_back(connected ? ConnectionHealth(link) : OffHealth("connection"));
            outlets.push_back(connected ? RecordingHealth(link) : OffHealth("recording"));
            outlets.push_back(sharing_ != nullptr && sharing_->Sharing()
                                  ? SharingHealth(sharing_->Status())
                                  : OffHealth("sharing"));
            // No null check: this method is only called from BuildArchive after archive_ is made.
            outlets.push_back(archive_->live().Health());
            // Red alerts are raised for live beacons only, while the user wants them.
            const bool alerting = redAlerts_ != nullptr &&
                                  redAlerts_->MnuRedNotifications->isChecked() &&
                                  (connected || live_->Following());
            outlets.push_back(alerting ? redAlerts_->notifications().Health()
                                       : OffHealth("alerts"));
            return outlets;
        },
        this);
}

void Form1::BuildArchive() {
    auto* viewMenu = menuBar()->findChild<QMenu*>(QStringLiteral("MnuView"));
    // The hooks let the archive show status and warnings, open a log of a pass and ask which
    // beacon is on view, without knowing about the window.
    archive_ = new ArchiveCommands(
        loading_, ui_.MnuFile, ui_.MenuFileExit, viewMenu, ui_.Label6,
        ArchiveWindowHooks{
            .showStatus = [this](const QString& text) { SetStatus(text); },
            .showError =
                [this](const QString& title, const QString& text) {
                    messages_->Show(this,
                                    {.title = title, .text = text, .icon = QMessageBox::Warning});
                },
            .openLog = [this](const QString& path, int channel) -> QString {
                // The loading of a connection is the pass being recorded.
                if (live_->Active() ||
                    !opening_->OpenGiven({path}, [this, channel] { ShowInFront(1, channel); })) {
                    return QStringLiteral(
                               "%1 is not opened now: the window is busy with other "
                               "logs or a connection")
                        .arg(QDir::toNativeSeparators(path));
                }
                return {};
            },
            .beaconOnView = [this] { return view_->OnView(); }},
        this);
    BuildStationStatus(viewMenu);
    // The archive follows the beacon on view both when the scroll bar moves and when an opening
    // ends, since an opening can change the beacon in a slot without moving the scroll value.
    connect(ui_.HScroll1, &QScrollBar::valueChanged, archive_,
            &ArchiveCommands::BeaconOnViewChanged);
    connect(opening_.get(), &LogOpening::finished, archive_, &ArchiveCommands::BeaconOnViewChanged);
}

void Form1::BuildOutlets() {
    outlets_ = std::make_unique<WindowOutlets>(
        WindowOutletParts{.loading = loading_,
                          .archive = archive_->live(),
                          .sharing = *sharing_,
                          .alerts = *redAlerts_,
                          .source =
                              [this] {
                                  // The source reported with live beacons: the server's text while
                                  // connected, else the path of the last log, else an empty string
                                  // when no log was read.
                                  if (live_->Active()) {
                                      return live_->connection().Server().Text();
                                  }
                                  const std::string* log = loading_.LastLog();
                                  return log != nullptr ? *log : std::string();
                              },
                          .recordFolder = [] { return SavedRecordFolder(); }});
}

void Form1::ConnectControls() {
    // Parented to the window, which owns it; the keys it handles step the selected channel through
    // the grid.
    new KeyboardSteps(this, ui_.HScroll1, [this](int step) { StepChannel(step); });
    connect(grid_->options, &QButtonGroup::idClicked, this, &Form1::SelectChannel);
    connect(ui_.Check1, &QCheckBox::toggled, this, [this] { PlotChannel(SelectedChannel_); });
    connect(ui_.CheckOthers, &QCheckBox::toggled, this, [this](bool shown) {
        chart_->SetOtherSendersShown(shown);
        PlotChannel(SelectedChannel_);
    });
    // Scroll values are 1-based slots and chart rows are 0-based, hence the minus one (slot 1
    // marks row 0).
    connect(ui_.HScroll1, &QScrollBar::valueChanged, this, [this](int slot) {
        view_->UpdateNavigation();
        chart_->MarkRow(slot - 1);
    });
    connect(ui_.Command1, &QPushButton::clicked, this, &Form1::screenshotRequested);
}

void Form1::ConnectMenus() {
    // F10 opens the menu bar's first menu, as on other desktops.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(ui_.MnuFile->menuAction()); });
    connect(ui_.MenuFileOpen, &QAction::triggered, this, &Form1::OpenLogs);
    connect(ui_.MenuFileExit, &QAction::triggered, this, &Form1::close);
    connect(ui_.WriteCSVFile, &QAction::triggered, this, &Form1::writeCsvRequested);
    connect(ui_.WriteTLMFile, &QAction::triggered, this, &Form1::writeTlmRequested);
    connect(ui_.MnuInfo, &QAction::triggered, this, &Form1::infoRequested);
    // Its trigger is connected right after, so the statistics window opens from this item.
    MnuStatistics = AddStatisticsMenu(this, ui_.MnuInfo);
    connect(MnuStatistics, &QAction::triggered, this, &Form1::ShowStatistics);
    limits_ = new LimitsCommand(
        *chooser_, menuBar()->findChild<QMenu*>(QStringLiteral("MnuView")),
        LimitsHooks{.apply = [this](const Limits& limits) { SetLimits(limits); },
                    .showStatus = [this](const QString& text) { SetStatus(text); }},
        this);
}

void Form1::BuildRedAlerts() {
    auto* viewMenu = menuBar()->findChild<QMenu*>(QStringLiteral("MnuView"));
    redAlerts_ = new RedAlertNotices(
        loading_, viewMenu,
        RedAlertHooks{.showStatus = [this](const QString& text) { SetStatus(text); },
                      .showBeacon = [this](int slot, int channel) { ShowInFront(slot, channel); }},
        this, decimalSeparator_);
    // The alerts start from the same limits the statistics hold, so both judge crossings alike
    // until SetLimits changes them.
    redAlerts_->SetLimits(statistics_.limits());
}

void Form1::FixSizeAndCentre() {
    // Fixed border: the window takes exactly the size of the menu bar and the client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Sized before centring: CentreOnScreen uses the frame's geometry, which must already be the
    // fixed size.
    adjustSize();
    CentreOnScreen();
}

Form1::~Form1() = default;

void Form1::InitChannelLabels() {
    // The store is reset before the captions are written.
    loading_.Begin();
    grid_->WriteCaptionsAndUnits();
}

void Form1::SelectChannel(int index) {
    // Stored first: PlotChannel and the chart mouse read SelectedChannel_.
    SelectedChannel_ = index;
    ui_.Frame1->setTitle(grid_->CaptionWithUnit(index));
    grid_->Highlight(index);
    // The beacon is shown again so the highlighted channel's value matches the newly selected one.
    view_->ShowBeacon();
    PlotChannel(index);
}

void Form1::ShowInFront(int slot, int channel) {
    ui_.HScroll1->setValue(slot);
    // The slot is set before the channel so the view and chart show the asked-for beacon when the
    // channel is selected.
    SelectChannelAsIfClicked(channel);
    // Only the minimized bit is cleared; a maximized or full-screen state is kept.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Form1::StepChannel(int step) {
    // ChannelSteppedInGrid turns the current channel and the step into the channel to select.
    SelectChannelAsIfClicked(ChannelSteppedInGrid(SelectedChannel_, step));
}

void Form1::SelectChannelAsIfClicked(int index) {
    SelectChannel(index);
    grid_->SetOptionOn(index);
    grid_->ShowTabOf(index);
}

void Form1::PlotJoined() {
    // A part of the pass the user zoomed into stays on view while beacons arrive; a chart
    // showing everything goes on showing everything.
    const qreal first = chart_->FirstShown();
    const qreal last = chart_->LastShown();
    // The chart's axis covers rows 0 to Rows-1 as -0.5 to Rows-0.5 when showing all, so any
    // narrower range means a zoom; e.g. with 100 rows, a view of 19.5 to 39.5 is zoomed.
    const bool zoomed = chart_->Rows() > 0 && (first > -0.5 || last < chart_->Rows() - 0.5);
    // Rows move down as the oldest beacons give way: the zoom stays on the same beacons.
    const std::int64_t gaveWay = loading_.BeaconsGivenWay() - givenWayPlotted_;
    chart_->PlotJoined(loading_.StoredBeacons(), SelectedChannel_, ui_.Check1->isChecked(),
                       statistics_.limits().For(SelectedChannel_),
                       static_cast<int>(std::min<std::int64_t>(gaveWay, kStoreCapacity + 1)));
    givenWayPlotted_ = loading_.BeaconsGivenWay();
    chart_->MarkRow(ui_.HScroll1->value() - 1);
    if (zoomed) {
        // Shifted by the rows that gave way: with 5 gone, a zoom of 19.5 to 39.5 becomes 14.5 to
        // 34.5 and stays on the same beacons.
        chart_->ShowRows(first - gaveWay, last - gaveWay);
    }
}

void Form1::PlotChannel(int index) {
    chart_->PlotChannel(loading_.StoredBeacons(), index, ui_.Check1->isChecked(),
                        statistics_.limits().For(index));
    // A full plot starts the given-way count afresh, so a later PlotJoined shifts only by beacons
    // that left after this.
    givenWayPlotted_ = loading_.BeaconsGivenWay();
    chart_->MarkRow(ui_.HScroll1->value() - 1);
}

void Form1::OpenLogs() { opening_->OpenLogs(); }

void Form1::OpenLogsAtStart(const QStringList& paths) { opening_->OpenGiven(paths); }

void Form1::ShowScreenshotButton(bool shown) { ui_.Command1->setVisible(shown); }

void Form1::FitPositionText() {
    // Grows for a longer text but never shrinks below the width a log needs.
    const int width = std::max(positionWidth_, LineEditWidthFor(*ui_.Text2, ui_.Text2->text()));
    if (width != ui_.Text2->width()) {
        PlacePositionText(ui_, width);
        // Redone because placing the position text can change the status line's room; the whole
        // text kept in status_ is shortened again.
        SetStatus(status_);
    }
}

void Form1::SetStatus(const QString& text) {
    status_ = text;
    // Shortened at its end to the line's room: the message leads with what matters, and a cut
    // in the middle would join two facts into a wrong one. The whole text is the line's tip.
    const QString whole = ElidedText(QString::fromStdString(OneLineText(text.toStdString())));
    // The room left for text: the box's width less what LineEditWidthFor gives for an empty text.
    const int room = ui_.Text4->width() - LineEditWidthFor(*ui_.Text4, QString());
    // Eliding measures a little differently from laying the text out: shortened further until
    // the laid-out width fits.
    const QFontMetricsF metrics(ui_.Text4->font());
    QString shown = whole;
    // Tries the whole text first; while it is too wide, elides to a width 2 pixels narrower each
    // pass, stopping once spare reaches the room. E.g. room 300, elided width measures 302: next
    // tries 298.
    for (int spare = 0; metrics.horizontalAdvance(shown) > room && spare < room; spare += 2) {
        shown = metrics.elidedText(whole, Qt::ElideRight, room - spare);
    }
    ui_.Text4->setText(shown);
    // A tip appears only when the line shows a shortened text.
    ui_.Text4->setToolTip(whole == ui_.Text4->text() ? QString() : whole);
    // Within a slice of a read no events run, so the line is painted now.
    ui_.Text4->repaint();
}

void Form1::LoadingBegun() {
    // The live input hears of the new loading first, then the captions, statistics and views are
    // reset to it.
    live_->LoadingBegun();
    grid_->WriteCaptionsAndUnits();
    statistics_.Reset();
    CountNewBeacons();
    // Whatever the choice brings, nothing of the previous loading stays on view.
    view_->ShowNoBeacon();
    // Replots the selected channel from the now reset store, clearing the previous loading's
    // curve.
    PlotChannel(SelectedChannel_);
}

void Form1::LogRead() {
    CountNewBeacons();
    // Selected as a click would, so its option and tab follow.
    SelectChannelAsIfClicked(kChannelAfterReading);
    view_->UpdateNavigation();
}

void Form1::SetLimits(const Limits& limits) {
    // The statistics are recounted against every stored beacon with the new limits before the
    // alerts and views use them.
    statistics_.SetLimits(limits, loading_);
    redAlerts_->SetLimits(limits);
    CountNewBeacons();
    // With no beacons there is nothing to show or plot.
    if (loading_.BeaconCount() > 0) {
        view_->ShowBeacon();
        PlotChannel(SelectedChannel_);
    }
}

void Form1::ShowStatistics() {
    // Made on first use and kept as a child of the window; later calls only show and raise it.
    if (statisticsWindow_ == nullptr) {
        statisticsWindow_ = new StatisticsWindow(statistics_, loading_, decimalSeparator_, this);
        connect(statisticsWindow_, &StatisticsWindow::beaconRequested, this, &Form1::ShowInFront);
    }
    // The sender group is chosen only when the window is opened, not while it is already showing.
    if (!statisticsWindow_->isVisible()) {
        // The spacecraft on view; another sender's beacons are shown only when asked for.
        const BeaconRecord* onView = view_->OnView();
        const int group = onView == nullptr ? kOtherSenders : SenderGroup(onView->Address);
        // Group 0 stands for the other senders' case: with no beacon on view or one from another
        // sender, group 0 is chosen.
        statisticsWindow_->ChooseSenderGroup(group == kOtherSenders ? 0 : group);
    }
    statisticsWindow_->show();
    statisticsWindow_->raise();
    statisticsWindow_->activateWindow();
}

void Form1::CountNewBeacons() {
    statistics_.CatchUp(loading_);
    if (statisticsWindow_ != nullptr) {
        // The window, if ever opened, redraws from the counts just caught up.
        statisticsWindow_->Refresh();
    }
}

void Form1::BatchRunning(bool running) {
    SetBatchRunning(running);
    const std::uint64_t out = statistics_.BeaconsOutOfLimits();
    // Only at the end of a batch with beacons out of limits; the note joins any status after a
    // semicolon.
    if (running || out == 0) {
        return;
    }
    const QString note = QString::fromStdString(Counted(out, "beacon", "beacons")) +
                         QStringLiteral(" out of limits");
    SetStatus(status_.isEmpty() ? note : QStringLiteral("%1; %2").arg(status_, note));
}

void Form1::SetBatchRunning(bool running) {
    for (QAction* action : {ui_.MenuFileOpen, ui_.WriteCSVFile, ui_.WriteTLMFile}) {
        // The writers and File > Open are disabled during a batch.
        action->setEnabled(!running);
    }
    // The loading of a connection is the pass being recorded: no opening replaces it.
    ui_.MenuFileOpen->setEnabled(!running && !live_->Active());
    ui_.Command1->setEnabled(!running);
    // Guarded: the opening can report a batch before BuildArchive runs.
    if (archive_ != nullptr) {
        archive_->SetLoadingBusy(running);
    }
}

QImage Form1::CaptureForScreenshot() {
    // The window's client area is captured with the two check boxes and the screenshot button left
    // out of the picture.
    return CaptureWithout(ui_.client, {ui_.Check1, ui_.CheckOthers, ui_.Command1});
}

void Form1::closeEvent(QCloseEvent* event) {
    // A batch in progress ends before its next file; the program ends without questions.
    opening_->RequestStop();
    event->accept();
    QApplication::quit();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    // Only offered when no opening runs and no connection holds the loading, so the cursor shows a
    // drop as refused otherwise.
    if (!opening_->Running() && !live_->Active() && BringsFiles(*event->mimeData())) {
        event->acceptProposedAction();
    }
}

void Form1::dropEvent(QDropEvent* event) {
    const QStringList logs = LogsDropped(*event->mimeData());
    // Checked again at drop time, since an opening or connection may have begun after the drag
    // entered.
    if (opening_->Running() || live_->Active() || logs.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // Read once the drop has returned, so that the file manager is not kept waiting.
    QTimer::singleShot(0, this, [this, logs] { opening_->OpenGiven(logs); });
}

void Form1::CentreOnScreen() {
    // screen() can be null before the window is placed, in which case it stays where it is.
    if (const QScreen* screen = this->screen()) {
        QRect place = frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

}  // namespace hk
