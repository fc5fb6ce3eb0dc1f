/*
 * Builds the sharing dialog from saved settings and turns its entries back into settings on OK.
 * The constructor fills a checkbox, the server address, the call sign, the locator and one NORAD
 * entry per spacecraft from the saved values. Read copies the trimmed entries into a SavedSharing
 * and returns the problem to show, or an empty string. accept keeps the dialog open on a problem
 * only while sharing is checked; otherwise it stores the result that Sharing() later returns.
 */
#include "sharing_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "channel_table.h"
#include "station_name.h"

namespace hk {

namespace {

QString LocatorShown(const Locator& locator) {
    return QStringLiteral("%1,%2")
        .arg(locator.latitude, 0, 'g', 10)
        .arg(locator.longitude, 0, 'g', 10);
}

QLineEdit* Entry(const QString& name, const QString& text, QWidget* parent) {
    // Each entry is parented to the dialog, which owns and deletes it.
    auto* entry = new QLineEdit(text, parent);
    entry->setObjectName(name);
    return entry;
}

}  // namespace

SharingDialog::SharingDialog(const SavedSharing& sharing, QWidget* parent)
    : QDialog(parent), sharing_(sharing) {
    setWindowTitle(QStringLiteral("Sharing"));
    Enabled = new QCheckBox(QStringLiteral("Share the &beacons received from a server"), this);
    Enabled->setObjectName(QStringLiteral("Enabled"));
    Enabled->setChecked(sharing.enabled);
    const ShareSettings& settings = sharing.settings;
    ServerUrl =
        Entry(QStringLiteral("ServerUrl"), QString::fromStdString(settings.serverUrl), this);
    ServerUrl->setPlaceholderText(QStringLiteral("https://telemetry.example.org/api/telemetry/"));
    // Room for a server's whole address, with some to spare.
    ServerUrl->setMinimumWidth(
        ServerUrl->fontMetrics().horizontalAdvance(ServerUrl->placeholderText() + "/dbtlm/") + 16);
    Station = Entry(QStringLiteral("Station"), QString::fromStdString(settings.station), this);
    LocatorText =
        Entry(QStringLiteral("LocatorText"),
              settings.station.empty() ? QString() : LocatorShown(settings.locator), this);
    LocatorText->setPlaceholderText(QStringLiteral("50.1109,8.6821"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Telemetry &server:"), ServerUrl);
    form->addRow(QStringLiteral("S&tation call sign:"), Station);
    form->addRow(QStringLiteral("&Locator (latitude,longitude, north and east positive):"),
                 LocatorText);
    for (const Spacecraft& spacecraft : kSpacecraft) {
        // A spacecraft with no saved number gets an empty entry. The map key is the spacecraft's
        // name, which Read writes back as the key of settings.norad.
        const auto number = settings.norad.find(spacecraft.name);
        QLineEdit* entry = Entry(
            QStringLiteral("Norad") + QString::fromLatin1(spacecraft.name),
            number == settings.norad.end() ? QString() : QString::number(number->second), this);
        Norad[spacecraft.name] = entry;
        form->addRow(QStringLiteral("NORAD number of &%1:").arg(spacecraft.name), entry);
    }
    Problem = new QLabel(this);
    Problem->setObjectName(QStringLiteral("Problem"));
    Problem->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SharingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SharingDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Enabled);
    layout->addLayout(form);
    layout->addWidget(Problem);
    layout->addWidget(buttons);
}

QString SharingDialog::Read(SavedSharing& sharing) const {
    sharing.enabled = Enabled->isChecked();
    sharing.settings.serverUrl = ServerUrl->text().trimmed().toStdString();
    sharing.settings.station = Station->text().trimmed().toStdString();
    // The NORAD map is rebuilt only from the entries, so blanking an entry drops that spacecraft
    // from the settings.
    sharing.settings.norad.clear();
    QString problem;
    const ParsedLocator locator = ParseLocator(LocatorText->text().toStdString());
    if (locator.locator) {
        sharing.settings.locator = *locator.locator;
    } else {
        // On a bad locator, sharing.settings keeps the locator it already held; accept passes in a
        // copy of the saved settings.
        problem = QString::fromStdString(locator.failure->text);
    }
    for (const auto& [name, entry] : Norad) {
        const QString text = entry->text().trimmed();
        if (text.isEmpty()) {
            continue;  // that spacecraft's beacons are not shared
        }
        if (const auto number = ParseNoradNumber(text.toStdString())) {
            sharing.settings.norad[name] = *number;
        } else if (problem.isEmpty()) {
            problem = QStringLiteral("The NORAD number of %1 is a whole number from 1 to 999999999")
                          .arg(QString::fromStdString(name));
        }
    }
    if (const std::optional<Failure> first = ShareSettingsProblem(sharing.settings)) {
        // A problem from ShareSettingsProblem replaces any found above, so it is the one the
        // dialog shows.
        problem = QString::fromStdString(first->text);
    }
    return problem;
}

void SharingDialog::accept() {
    SavedSharing entered = sharing_;
    const QString problem = Read(entered);
    // Sharing turned off keeps whatever was entered, unchecked.
    if (entered.enabled && !problem.isEmpty()) {
        Problem->setText(problem);
        return;
    }
    // When sharing is off, unusable entries are not saved. The previous settings come back and
    // sharing stays off.
    if (!problem.isEmpty()) {
        entered.settings = sharing_.settings;
        entered.enabled = false;
    }
    sharing_ = entered;
    QDialog::accept();
}

}  // namespace hk
