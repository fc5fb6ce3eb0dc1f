#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "grid_texts.h"
#include "info_window.h"

namespace hk {

class Form1;

// The menu's writers, the "S" screenshot and the About window, on top of the export code.
class SavingCommands : public QObject {
    Q_OBJECT

  public:
    explicit SavingCommands(Form1& form);

    void WriteTLMFile();
    void WriteCSVFile();
    void SaveScreenshot();
    void ShowInfo();

    // The About window while it is open.
    Info* info() const { return info_; }

  private:
    using WriteFunction = std::function<std::string(const std::string& path)>;
    // Writes the output named after the log ("no input file" before any) and reports it.
    void WriteNextToLog(const char* extension, std::string& writtenPath,
                        const WriteFunction& write);
    // The texts on view in the grid, as the report copies them.
    GridTexts GridOnView() const;
    std::vector<std::string> LogsOfLoading() const;
    void ShowError(const QString& text);

    Form1& form_;
    QPointer<Info> info_;
};

}  // namespace hk
