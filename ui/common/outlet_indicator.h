#pragma once

#include <QLabel>
#include <QString>

#include "outlet_health.h"

namespace hk {

// One outlet's state at a glance in the status bar: a short text that is never cut, coloured
// by state, the details on hover; a click asks for the station panel.
class OutletIndicator : public QLabel {
    Q_OBJECT

  public:
    // caption: "Archive", "Sharing", …
    OutletIndicator(QString caption, QWidget* parent = nullptr);

    void Show(const OutletHealth& health);

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString caption_;
};

// "12", "12345" as "12k", "12345678" as "12M".
QString CompactCount(std::uint64_t count);

// "Archive", "Archive (12 waiting)", "Archive failing (3 waiting)", "Archive failed".
QString IndicatorText(const QString& caption, const OutletHealth& health);

// The details of an outlet, its recent problems with their times, one per line.
QString HealthDetails(const OutletHealth& health);

}  // namespace hk
