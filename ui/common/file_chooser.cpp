#include "file_chooser.h"

#include <QFileDialog>

#include "program_settings.h"

namespace hk {

ChooserResult DialogFileChooser::ChooseLogs(QWidget* parent) {
    // "*" rather than "*.*": names without an extension are logs too here.
    const QString filters = QStringLiteral("Log Files (%1);;Text Files (*.txt);;All Files (*)")
                                .arg(QLatin1String(kLogFilePattern));
    const QStringList paths =
        QFileDialog::getOpenFileNames(parent, QString(), LastLogFolder(), filters);
    // Qt's dialog keeps no fixed name buffer, so it never reports a choice as too long.
    if (paths.isEmpty()) {
        return {.outcome = ChooserResult::Outcome::Cancelled, .paths = {}};
    }
    RememberLogFolder(paths);
    return {.outcome = ChooserResult::Outcome::Chosen, .paths = paths};
}

QString DialogFileChooser::ChooseLimitsFile(QWidget* parent, const QString& current) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Limits File"), current,
                                        QStringLiteral("Limits Files (*.ini);;All Files (*)"));
}

}  // namespace hk
