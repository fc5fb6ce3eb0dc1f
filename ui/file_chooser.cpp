#include "file_chooser.h"

#include <QFileDialog>

namespace hk {

ChooserResult DialogFileChooser::ChooseLogs(QWidget* parent) {
    // "*" rather than "*.*": names without an extension are logs too here.
    const QString filters = QStringLiteral("Log Files (*.kss);;Text Files (*.txt);;All Files (*)");
    const QStringList paths = QFileDialog::getOpenFileNames(parent, QString(), QString(), filters);
    // Qt's dialog keeps no fixed name buffer, so it never reports a choice as too long.
    if (paths.isEmpty()) {
        return {.outcome = ChooserResult::Outcome::Cancelled, .paths = {}};
    }
    return {.outcome = ChooserResult::Outcome::Chosen, .paths = paths};
}

}  // namespace hk
