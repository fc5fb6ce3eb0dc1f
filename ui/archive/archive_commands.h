#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "archive_hooks.h"
#include "beacon_record.h"
#include "loading.h"
#include "program_settings.h"

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace hk {

class LiveArchiving;
class LoadingArchiving;
class StationsTooltip;
class TrendsWindow;

// What the archive's commands ask of the main window.
struct ArchiveWindowHooks {
    std::function<void(const QString&)> showStatus;
    std::function<void(const QString& title, const QString& text)> showError;
    // Opens a receive log as the loading and brings the window to the front on its first
    // beacon with the channel selected; why it cannot now, or empty.
    std::function<QString(const QString& path, int channel)> openLog;
    std::function<const BeaconRecord*()> beaconOnView;
};

// The window's side of the archive: File > Add Loading to Archive and Archive Settings…,
// View > Trends…, live beacons added when the user asked for it, and the stations that heard
// the beacon on view in the tooltip of its spacecraft label.
class ArchiveCommands : public QObject {
    Q_OBJECT

  public:
    // The File items go before `before`; Trends… at the end of the View menu.
    ArchiveCommands(const Loading& loading, QMenu* fileMenu, QAction* before, QMenu* viewMenu,
                    QLabel* spacecraftLabel, ArchiveWindowHooks hooks, QWidget* window);

    QAction* MnuAddToArchive = nullptr;
    QAction* MnuArchiveSettings = nullptr;
    QAction* MnuTrends = nullptr;

    void AddLoading();
    // Opens the settings dialog; what it holds is kept when it is accepted.
    void EditSettings();
    // Opens the Trends window, or brings it to the front.
    void ShowTrends();
    const ArchiveSettings& Settings() const { return settings_; }
    // Kept and in force at once.
    void SetSettings(const ArchiveSettings& settings);

    // The window's news: live beacons joined, the beacon on view changed, an opening of logs
    // began or ended (the loading is not taken meanwhile).
    void BeaconsJoined();
    void BeaconOnViewChanged();
    void SetLoadingBusy(bool busy);

    LoadingArchiving& adding() const { return *adding_; }
    LiveArchiving& live() const { return *live_; }
    StationsTooltip& stations() const { return *stations_; }
    // The Trends window once it was opened, else nullptr.
    TrendsWindow* trendsWindow() const { return trends_; }

  private:
    void UpdateActions();
    ArchiveHooks Hooks() const;

    ArchiveWindowHooks hooks_;
    QWidget* window_;
    ArchiveSettings settings_;
    LoadingArchiving* adding_ = nullptr;  // children
    LiveArchiving* live_ = nullptr;
    StationsTooltip* stations_ = nullptr;
    TrendsWindow* trends_ = nullptr;  // a child of the window
    bool loadingBusy_ = false;
};

// Where the beacons of a trend's bucket are written to be opened: the program's data folder.
QString ArchivedLogFolder();

}  // namespace hk
