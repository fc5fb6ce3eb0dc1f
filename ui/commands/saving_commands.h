#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "info_window.h"
#include "loading.h"

class QWidget;

namespace hk {

class MessageBoxes;

// What the commands need of the window around them.
struct SavingHooks {
    // The beacon whose texts the grid shows, or nullptr.
    std::function<const BeaconRecord*()> beaconOnView;
    std::function<void(const QString&)> showStatus;
    // The picture of the window that "S" saves.
    std::function<QImage()> captureWindow;
};

// The menu's writers, the "S" screenshot and the About window, on top of the export code.
// Every output is made from the loading, never from what the widgets show.
class SavingCommands : public QObject {
    Q_OBJECT

  public:
    SavingCommands(const Loading& loading, std::string decimalSeparator, SavingHooks hooks,
                   MessageBoxes& messages, QWidget* window);

    void WriteTLMFile();
    void WriteCSVFile();
    void SaveScreenshot();
    void ShowInfo();

    // The folder text that picture names are appended to, as it is (so it ends with "/").
    void SetImageFolder(std::string folder) { imageFolder_ = std::move(folder); }
    const std::string& ImageFolder() const { return imageFolder_; }
    // The last report and CSV file written, empty before the first.
    const std::string& TlmPath() const { return tlmPath_; }
    const std::string& CsvPath() const { return csvPath_; }
    // The About window while it is open.
    Info* info() const { return info_; }

  private:
    using WriteFunction = std::function<std::string(const std::string& path)>;
    // Writes the output named after the last log read in full ("no input file" while there is
    // none) and reports it.
    void WriteNextToLog(const char* extension, std::string& writtenPath,
                        const WriteFunction& write);
    void ShowError(const QString& text);

    const Loading& loading_;
    std::string decimalSeparator_;
    SavingHooks hooks_;
    MessageBoxes& messages_;
    QWidget* window_;
    std::string imageFolder_;
    std::string tlmPath_;
    std::string csvPath_;
    QPointer<Info> info_;
};

}  // namespace hk
