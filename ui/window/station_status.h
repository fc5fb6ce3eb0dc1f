#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "health_tracker.h"
#include "outlet_health.h"

class QMenu;
class QStatusBar;
class QTimer;

namespace hk {

class OutletIndicator;
class StationPanel;

// The station at a glance: an indicator in the status bar for each outlet in use
// (connection, recording, sharing, archive), looked at twice a second; a click on one, or
// View > Station…, opens the panel of every outlet's figures and recent problems.
class StationStatus : public QObject {
    Q_OBJECT

  public:
    // What each outlet says now, in the order they are shown; those not in use are off.
    using Poll = std::function<std::vector<OutletHealth>()>;

    StationStatus(QStatusBar* bar, QMenu* viewMenu, Poll poll, QWidget* window);

    // Looks at the outlets now (the timer does it twice a second).
    void Refresh();
    void OpenPanel();
    std::vector<OutletHealth> Outlets() const;

  private:
    OutletIndicator* IndicatorFor(const std::string& name);

    QStatusBar* bar_;
    Poll poll_;
    QWidget* window_;
    QTimer* timer_;
    std::vector<std::string> order_;
    std::map<std::string, HealthTracker> trackers_;
    std::map<std::string, OutletIndicator*> indicators_;
    QPointer<StationPanel> panel_;
};

}  // namespace hk
