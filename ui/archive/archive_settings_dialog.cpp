/*
 * Builds the Archive Settings dialog: a form with the archive URL, the station, the live-beacons
 * check and OK/Cancel, filled from the settings given. Chosen reads the edits back. An empty URL
 * falls back to DefaultArchiveUrl and an empty station to the machine's host name, and any other
 * URL passes through ShownArchiveUrl, which drops a password. PasswordLeftOut applies the same
 * stripping to the same trimmed text to tell whether anything was dropped.
 */
#include "archive_settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>

#include "archive_hooks.h"

namespace hk {

ArchiveSettingsDialog::ArchiveSettingsDialog(const ArchiveSettings& shown, QWidget* parent)
    : QDialog(parent),
      url_(new QLineEdit(ShownArchiveUrl(shown.url), this)),
      station_(new QLineEdit(shown.station, this)),
      live_(new QCheckBox(QStringLiteral("Add &live beacons to the archive"), this)) {
    setObjectName(QStringLiteral("ArchiveSettingsDialog"));
    setWindowTitle(QStringLiteral("Archive Settings"));
    url_->setObjectName(QStringLiteral("ArchiveUrl"));
    url_->setMinimumWidth(420);
    // The URL field starts out showing the URL without its password. The placeholder names the
    // default that an empty field stands for in Chosen.
    url_->setPlaceholderText(DefaultArchiveUrl());
    station_->setObjectName(QStringLiteral("ArchiveStation"));
    live_->setObjectName(QStringLiteral("ArchiveLive"));
    live_->setChecked(shown.addLiveBeacons);
    auto* note = new QLabel(QStringLiteral("A file, or postgresql://user@host/database. A "
                                           "server's password is taken from ~/.pgpass or "
                                           "PGPASSWORD; it is never kept here."),
                            this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Archive"), url_);
    form->addRow(QString(), note);
    form->addRow(QStringLiteral("&Station"), station_);
    form->addRow(QString(), live_);
    form->addRow(buttons);
}

// Both fields are trimmed, so text made only of spaces counts as empty.
ArchiveSettings ArchiveSettingsDialog::Chosen() const {
    const QString url = url_->text().trimmed();
    const QString station = station_->text().trimmed();
    return {.url = url.isEmpty() ? DefaultArchiveUrl() : ShownArchiveUrl(url),
            .station = station.isEmpty() ? QSysInfo::machineHostName() : station,
            .addLiveBeacons = live_->isChecked()};
}

bool ArchiveSettingsDialog::PasswordLeftOut() const {
    const QString url = url_->text().trimmed();
    // The comparison uses the trimmed text, so surrounding spaces alone never count as a password
    // left out.
    return ShownArchiveUrl(url) != url;
}

}  // namespace hk
