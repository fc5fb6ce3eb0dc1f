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

// Asks the user for receive logs. The window uses the real dialog; tests script the answers.
class FileChooser {
  public:
    virtual ~FileChooser() = default;
    virtual ChooserResult ChooseLogs(QWidget* parent) = 0;
};

// The multi-select open dialog with the log filters.
class DialogFileChooser : public FileChooser {
  public:
    ChooserResult ChooseLogs(QWidget* parent) override;
};

}  // namespace hk
