#pragma once

#include <QDialog>
#include <map>
#include <string>

#include "program_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace hk {

// File > Sharing…: whether beacons received from a server are shared with a telemetry server,
// its address, the station's call sign and place, and each spacecraft's NORAD number. OK keeps
// the dialog open, saying why, while what is entered cannot be used.
class SharingDialog : public QDialog {
    Q_OBJECT

  public:
    SharingDialog(const SavedSharing& sharing, QWidget* parent);

    // What was entered, valid once the dialog was accepted.
    const SavedSharing& Sharing() const { return sharing_; }

    QCheckBox* Enabled;
    QLineEdit* ServerUrl;
    QLineEdit* Station;
    QLineEdit* LocatorText;
    std::map<std::string, QLineEdit*> Norad;
    QLabel* Problem;

    void accept() override;

  private:
    // Why the entries cannot be used, or "".
    QString Read(SavedSharing& sharing) const;

    SavedSharing sharing_;
};

}  // namespace hk
