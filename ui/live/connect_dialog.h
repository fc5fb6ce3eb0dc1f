#pragma once

#include <QDialog>

#include "live_settings.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace hk {

// File > Connect to KISS Server…: the server's host and port and the folder the received
// frames are recorded in. It opens with what was used last and never blocks the window.
class ConnectDialog : public QDialog {
    Q_OBJECT

  public:
    ConnectDialog(const ServerAddress& server, const QString& recordFolder, QWidget* parent);

    ServerAddress Server() const;
    QString RecordFolder() const;

    QLineEdit* HostText = nullptr;
    QSpinBox* PortBox = nullptr;
    QLineEdit* RecordFolderText = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* ConnectButton = nullptr;

  private:
    void ChooseFolder();
    void UpdateConnectButton();
};

}  // namespace hk
