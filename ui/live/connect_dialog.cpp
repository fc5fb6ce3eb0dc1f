/*
 * Builds the dialog that asks for a server's host and port and the folder that received frames are
 * recorded in. The accessors read back the trimmed texts. The Connect button is enabled only while
 * neither the host nor the folder is blank.
 */
#include "connect_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "text_room.h"

namespace hk {

ConnectDialog::ConnectDialog(const ServerAddress& server, const QString& recordFolder,
                             QWidget* parent)
    : QDialog(parent),
      HostText(new QLineEdit(QString::fromStdString(server.host), this)),
      PortBox(new QSpinBox(this)),
      RecordFolderText(new QLineEdit(QDir::toNativeSeparators(recordFolder), this)),
      BrowseButton(new QPushButton(QStringLiteral("&Browse…"), this)) {
    // The object names let each widget be found with findChild.
    setObjectName(QStringLiteral("ConnectDialog"));
    setWindowTitle(QStringLiteral("Connect to KISS Server"));
    HostText->setObjectName(QStringLiteral("HostText"));
    PortBox->setObjectName(QStringLiteral("PortBox"));
    // With this range, the cast to a 16-bit port in Server() always fits.
    PortBox->setRange(1, 65535);
    PortBox->setValue(server.port);
    // Room for the longest address, an IPv6 one in brackets.
    HostText->setMinimumWidth(
        LineEditWidthFor(*HostText, QStringLiteral("[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]")));
    RecordFolderText->setObjectName(QStringLiteral("RecordFolderText"));
    RecordFolderText->setMinimumWidth(280);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(RecordFolderText);
    folderRow->addWidget(BrowseButton);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Host:"), HostText);
    form->addRow(QStringLiteral("&Port:"), PortBox);
    auto* folderLabel = new QLabel(QStringLiteral("&Record in:"), this);
    folderLabel->setBuddy(RecordFolderText);
    // The buddy makes the label's &R mnemonic move focus to the folder text. The Host and Port
    // rows get their buddies from addRow.
    form->addRow(folderLabel, folderRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    ConnectButton = buttons->addButton(QStringLiteral("&Connect"), QDialogButtonBox::AcceptRole);
    ConnectButton->setObjectName(QStringLiteral("ConnectButton"));
    // Being the default button, Connect is pressed by Enter, even when it is disabled and so does
    // nothing.
    ConnectButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BrowseButton, &QPushButton::clicked, this, &ConnectDialog::ChooseFolder);
    connect(HostText, &QLineEdit::textChanged, this, &ConnectDialog::UpdateConnectButton);
    connect(RecordFolderText, &QLineEdit::textChanged, this, &ConnectDialog::UpdateConnectButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The dialog cannot be resized by the user: its size follows the layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The texts were filled in before the textChanged connections were made, so the button's first
    // state is set here.
    UpdateConnectButton();
}

ServerAddress ConnectDialog::Server() const {
    // Trimming drops stray spaces: " host " gives "host".
    return {.host = HostText->text().trimmed().toStdString(),
            .port = static_cast<std::uint16_t>(PortBox->value())};
}

QString ConnectDialog::RecordFolder() const {
    // On Windows, "C:\logs" gives "C:/logs", the form that Qt's file functions expect.
    return QDir::fromNativeSeparators(RecordFolderText->text().trimmed());
}

void ConnectDialog::ChooseFolder() {
    // The chooser opens at the folder now typed in.
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Record Receive Logs In"), RecordFolder());
    // An empty result means the chooser was cancelled, and then the text stays as it was.
    if (!folder.isEmpty()) {
        RecordFolderText->setText(QDir::toNativeSeparators(folder));
    }
}

void ConnectDialog::UpdateConnectButton() {
    // A text of spaces only counts as blank.
    ConnectButton->setEnabled(!HostText->text().trimmed().isEmpty() &&
                              !RecordFolderText->text().trimmed().isEmpty());
}

}  // namespace hk
