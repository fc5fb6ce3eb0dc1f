#pragma once

#include <QStringList>

class QWidget;

namespace hk {

// The logs the open dialog lists first.
inline constexpr const char* kLogFilePattern = "*.kss";

// What the open dialog gave back.
struct ChooserResult {
    enum class Outcome { Chosen, Cancelled, TooLong, Failed };
    Outcome outcome = Outcome::Cancelled;
    // Full paths, in the order the dialog returned them (Chosen only).
    QStringList paths;
};

// Asks the user for receive logs and for the limits file. The window uses the real dialogs;
// tests script the answers.
class FileChooser {
  public:
    virtual ~FileChooser() = default;
    virtual ChooserResult ChooseLogs(QWidget* parent) = 0;
    // One limits file, starting at the one in force; empty when cancelled.
    virtual QString ChooseLimitsFile(QWidget* parent, const QString& current) = 0;
};

// The multi-select open dialog with the log filters, and the open dialog for a limits file.
class DialogFileChooser : public FileChooser {
  public:
    ChooserResult ChooseLogs(QWidget* parent) override;
    QString ChooseLimitsFile(QWidget* parent, const QString& current) override;
};

}  // namespace hk
