/*
 * Keeps one status-bar indicator per outlet that the poll reports, refreshed by a 500 ms timer.
 * Each polled health passes through a per-name HealthTracker before its indicator shows it.
 * Indicators are made on first sight and kept in first-seen order, which Outlets uses to feed the
 * station panel. The panel is made on the first open and is refreshed from Refresh only when some
 * indicator's text or tooltip changed.
 */
#include "station_status.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

#include "outlet_indicator.h"
#include "station_panel.h"

namespace hk {

StationStatus::StationStatus(QStatusBar* bar, QMenu* viewMenu, Poll poll, QWidget* window)
    : QObject(window),
      bar_(bar),
      poll_(std::move(poll)),
      window_(window),
      timer_(new QTimer(this)) {
    bar_->setSizeGripEnabled(false);
    QAction* station = viewMenu->addAction(QStringLiteral("&Station…"));
    station->setObjectName(QStringLiteral("MnuStation"));
    station->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(station, &QAction::triggered, this, &StationStatus::OpenPanel);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &StationStatus::Refresh);
    timer_->start();
    // Polling at once fills the bar without waiting 500 ms for the first tick.
    Refresh();
}

OutletIndicator* StationStatus::IndicatorFor(const std::string& name) {
    if (const auto found = indicators_.find(name); found != indicators_.end()) {
        return found->second;
    }
    QString caption = QString::fromStdString(name);
    // Only the first letter is raised, so "archive" becomes "Archive".
    caption[0] = caption[0].toUpper();
    auto* indicator = new OutletIndicator(caption, bar_);
    bar_->addPermanentWidget(indicator);
    connect(indicator, &OutletIndicator::clicked, this, &StationStatus::OpenPanel);
    indicators_[name] = indicator;
    order_.push_back(name);
    return indicator;
}

void StationStatus::Refresh() {
    const auto now = WallClock::now();
    bool changed = false;
    for (OutletHealth& health : poll_()) {
        // The name is copied before the health is moved into the tracker, so the moved-from object
        // is not read again.
        const std::string name = health.name;
        const OutletHealth& tracked = trackers_[name].Update(std::move(health), now);
        OutletIndicator* indicator = IndicatorFor(name);
        const QString before = indicator->text() + indicator->toolTip();
        indicator->Show(tracked);
        // Change is judged by what is shown, so an update that looks the same does not refresh the
        // panel.
        changed = changed || before != indicator->text() + indicator->toolTip();
    }
    if (changed && panel_ != nullptr && panel_->isVisible()) {
        panel_->Refresh();
    }
}

std::vector<OutletHealth> StationStatus::Outlets() const {
    std::vector<OutletHealth> outlets;
    for (const std::string& name : order_) {
        // Every name in order_ got its tracker in Refresh just before IndicatorFor added it, so
        // at() finds it.
        outlets.push_back(trackers_.at(name).last());
    }
    return outlets;
}

void StationStatus::OpenPanel() {
    // panel_ is a QPointer, so it reads null again once the panel is destroyed, and the next open
    // makes a new one.
    if (panel_ == nullptr) {
        panel_ = new StationPanel([this] { return Outlets(); }, window_);
    }
    // Polls first, so the panel opens on current figures even when no indicator changed.
    Refresh();
    panel_->Refresh();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

}  // namespace hk
