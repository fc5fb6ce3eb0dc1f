/*
 * Wires the main window's archive commands. It puts Add Loading to Archive and Archive Settings…
 * into the File menu and Trends… into the View menu, and owns a LoadingArchiving, a LiveArchiving
 * and a StationsTooltip as Qt children. Each child gets ArchiveHooks whose settings function reads
 * settings_ when called, so a change from SetSettings reaches them without rebuilding them. A
 * finished loading add or a live addition makes the tooltip forget and refresh. The Add item stays
 * enabled only while the window is not opening logs and no add runs.
 */
#include "archive_commands.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include "archive_settings_dialog.h"
#include "live_archiving.h"
#include "loading_archiving.h"
#include "program_folders.h"
#include "stations_tooltip.h"
#include "trends_window.h"

namespace hk {

// The folder lies under the program's data folder.
QString ArchivedLogFolder() { return ProgramDataFolder() + QStringLiteral("/from-archive"); }

ArchiveCommands::ArchiveCommands(const Loading& loading, QMenu* fileMenu, QAction* before,
                                 QMenu* viewMenu, QLabel* spacecraftLabel, ArchiveWindowHooks hooks,
                                 QWidget* window)
    : QObject(window),
      hooks_(std::move(hooks)),
      window_(window),
      settings_(SavedArchiveSettings()) {
    // Object names let the actions be found by name with findChild.
    MnuAddToArchive = new QAction(QStringLiteral("Add Loading to &Archive"), fileMenu);
    MnuAddToArchive->setObjectName(QStringLiteral("MnuAddToArchive"));
    MnuArchiveSettings = new QAction(QStringLiteral("Archive Se&ttings…"), fileMenu);
    MnuArchiveSettings->setObjectName(QStringLiteral("MnuArchiveSettings"));
    // The separator is also inserted before `before`, so it sits between the two new items and
    // `before`.
    fileMenu->insertActions(before, {MnuAddToArchive, MnuArchiveSettings});
    fileMenu->insertSeparator(before);
    MnuTrends = viewMenu->addAction(QStringLiteral("&Trends…"));
    MnuTrends->setObjectName(QStringLiteral("MnuTrends"));

    // Hooks() is built anew for each child, and each copy captures this. The children have this as
    // parent and are deleted with it.
    adding_ = new LoadingArchiving(loading, Hooks(), this);
    live_ = new LiveArchiving(Hooks(), std::chrono::seconds(1), this);
    stations_ = new StationsTooltip(spacecraftLabel, hooks_.beaconOnView, Hooks(), this);
    // After an add ends, the stations on record for the beacon on view may differ, so the tooltip
    // drops what it knew and refreshes. The Add item is then enabled again.
    connect(adding_, &LoadingArchiving::finished, this, [this](bool, const QString&) {
        stations_->Forget();
        BeaconOnViewChanged();
        UpdateActions();
    });
    connect(live_, &LiveArchiving::added, this, [this] {
        stations_->Forget();
        BeaconOnViewChanged();
    });
    connect(MnuAddToArchive, &QAction::triggered, this, &ArchiveCommands::AddLoading);
    connect(MnuArchiveSettings, &QAction::triggered, this, &ArchiveCommands::EditSettings);
    connect(MnuTrends, &QAction::triggered, this, &ArchiveCommands::ShowTrends);
    UpdateActions();
}

// settings is a function returning settings_ as it is at each call, not a copy taken now.
ArchiveHooks ArchiveCommands::Hooks() const {
    return {.settings = [this] { return settings_; },
            .showStatus = hooks_.showStatus,
            .showError = hooks_.showError};
}

// AddLoading is public, so the busy state is checked here as well as by disabling the item.
void ArchiveCommands::AddLoading() {
    if (loadingBusy_) {
        return;
    }
    adding_->AddLoading();
    // Refreshes the item so that it follows whether the add actually started.
    UpdateActions();
}

void ArchiveCommands::EditSettings() {
    // The dialog deletes itself when closed. open() shows it without blocking, so its outcome
    // arrives only through accepted.
    auto* dialog = new ArchiveSettingsDialog(settings_, window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        SetSettings(dialog->Chosen());
        // The status line tells the user why a password typed into the URL was dropped.
        if (dialog->PasswordLeftOut()) {
            hooks_.showStatus(
                QStringLiteral("The archive's password was not kept: libpq takes "
                               "it from ~/.pgpass or PGPASSWORD"));
        }
    });
    dialog->open();
}

void ArchiveCommands::SetSettings(const ArchiveSettings& settings) {
    // settings_ is read back from what was saved rather than taken from the argument.
    SaveArchiveSettings(settings);
    settings_ = SavedArchiveSettings();
    stations_->Forget();
    BeaconOnViewChanged();
    // The Trends window is redrawn only if it exists and is visible.
    if (trends_ != nullptr && trends_->isVisible()) {
        trends_->Redraw();
    }
}

void ArchiveCommands::ShowTrends() {
    // The window is created on first use and kept; its parent is window_, not this object.
    if (trends_ == nullptr) {
        trends_ = new TrendsWindow(TrendsHooks{.settings = [this] { return settings_; },
                                               .openLog = hooks_.openLog,
                                               .logFolder = ArchivedLogFolder()},
                                   window_);
    }
    trends_->show();
    trends_->raise();
    trends_->activateWindow();
}

void ArchiveCommands::BeaconsJoined() { BeaconOnViewChanged(); }

void ArchiveCommands::BeaconOnViewChanged() { stations_->Update(); }

void ArchiveCommands::SetLoadingBusy(bool busy) {
    loadingBusy_ = busy;
    UpdateActions();
}

void ArchiveCommands::UpdateActions() {
    // For example, if the window is not busy but an add is running, !false && !true gives false,
    // and the item is disabled.
    MnuAddToArchive->setEnabled(!loadingBusy_ && !adding_->Running());
}

}  // namespace hk
