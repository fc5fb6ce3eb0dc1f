#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "outlet_health.h"

class QPlainTextEdit;

namespace hk {

// Every outlet of the station with its figures and its recent problems, with their times.
class StationPanel : public QDialog {
    Q_OBJECT

  public:
    explicit StationPanel(std::function<std::vector<OutletHealth>()> outlets,
                          QWidget* parent = nullptr);

    // Shows what the outlets say now; called when one of them changed.
    void Refresh();
    QString Text() const;

  private:
    std::function<std::vector<OutletHealth>()> outlets_;
    QPlainTextEdit* text_;
};

}  // namespace hk
