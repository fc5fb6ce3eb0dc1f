#pragma once

#include <QDialog>

#include "program_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace hk {

// File > Archive Settings…: the archive (a file, or a PostgreSQL server's URL), the station
// name receptions are kept under, and whether live beacons are added. A password typed into
// the URL is not kept: libpq takes it from ~/.pgpass, PGPASSWORD or a service file.
class ArchiveSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    ArchiveSettingsDialog(const ArchiveSettings& shown, QWidget* parent);

    // What the dialog holds, the URL without a password.
    ArchiveSettings Chosen() const;
    // Whether the URL typed had a password, which Chosen leaves out.
    bool PasswordLeftOut() const;

    QLineEdit* urlEdit() const { return url_; }
    QLineEdit* stationEdit() const { return station_; }
    QCheckBox* liveCheck() const { return live_; }

  private:
    QLineEdit* url_;
    QLineEdit* station_;
    QCheckBox* live_;
};

}  // namespace hk
