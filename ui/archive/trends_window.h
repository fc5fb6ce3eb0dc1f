#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "archive_store.h"
#include "archive_thread.h"
#include "program_settings.h"
#include "trend_range.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;

namespace hk {

class TrendChart;

struct TrendsHooks {
    std::function<ArchiveSettings()> settings;
    // Opens a receive log as the main window's loading and brings that window to the front on
    // its first beacon with the channel selected; why it cannot now, or empty.
    std::function<QString(const QString& path, int channel)> openLog;
    // Where a bucket's beacons are written as a receive log to open.
    QString logFolder;
};

// View > Trends…: a channel of one spacecraft over a time range of the archive, computed by the
// database a bucket per few pixels on a thread of its own (only the newest question is asked
// once the one running is answered). A click (or Enter) on a bucket opens its beacons in the
// main window, which comes to the front with the channel selected.
class TrendsWindow : public QWidget {
    Q_OBJECT

  public:
    explicit TrendsWindow(TrendsHooks hooks, QWidget* parent = nullptr);

    // Asks the archive again for what the choosers say.
    void Redraw();
    // A trend or a bucket's beacons are being read.
    bool Busy() const { return thread_->Pending() > 0; }
    // Opens the beacons of a bucket drawn.
    void OpenBucket(const archive::TrendBucket& bucket);

    QComboBox* channelChooser() const { return channel_; }
    QComboBox* spacecraftChooser() const { return spacecraft_; }
    QComboBox* spanChooser() const { return span_; }
    QDateTimeEdit* fromEdit() const { return from_; }
    QDateTimeEdit* toEdit() const { return to_; }
    TrendChart* chart() const { return chart_; }
    QLabel* hoverLabel() const { return hover_; }
    QLabel* statusLabel() const { return status_; }

  signals:
    // A trend was drawn, or could not be read (the status label says why).
    void drawn();
    // A bucket's beacons were written to a log and handed to the main window, or could not be.
    void bucketOpened(const QString& path, const QString& error);

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildControls();
    void AskForTrend();
    void ShowLog(const std::vector<archive::StoredBeacon>& beacons,
                 const archive::TrendBucket& bucket, const std::string& spacecraft, int channel);
    std::string ChosenSpacecraft() const;
    // From and To show the range of the span chosen, which a choice of From … to … starts from.
    void ShowRangeInEdits(TrendRange range);

    TrendsHooks hooks_;
    ArchiveThread* thread_;  // a child
    QComboBox* channel_ = nullptr;
    QComboBox* spacecraft_ = nullptr;
    QComboBox* span_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    TrendChart* chart_ = nullptr;
    QLabel* hover_ = nullptr;
    QLabel* status_ = nullptr;
    // A redraw asked for while a trend was being read.
    bool redrawWanted_ = false;
    // Redraws after the window stopped changing size.
    QTimer resized_;
};

// A file name in the folder for the bucket's log that names no file there yet.
QString NewLogPath(const QString& folder, const std::string& spacecraft,
                   archive::UnixSeconds start);

}  // namespace hk
