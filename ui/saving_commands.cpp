/*
 * Connects the form's request signals to four handlers: the TLM writer, the CSV writer, the
 * screenshot and the Info window. Both writers go through WriteNextToLog, which refuses while no
 * input path is set. It names the output after the input log, stores the path in the program state
 * only after a successful write, and reports the outcome in the status line. The screenshot
 * renders the client area with two controls hidden, saves a bitmap, converts it to a PNG and then
 * deletes the bitmap; its failures appear in a message box.
 */
#include "saving_commands.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "channel_grid.h"
#include "csv_file.h"
#include "elided_text.h"
#include "form1.h"
#include "info_window.h"
#include "log_opening.h"
#include "one_line_text.h"
#include "output_names.h"
#include "picture_files.h"
#include "screenshot_names.h"
#include "tlm_report.h"

namespace hk {

namespace {

// Status text from both the writers and the screenshot when no log has been opened yet.
constexpr const char* kNoInputFile = "no input file";

// Paths are the file system's own bytes; report and CSV texts are Latin-1.
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString PathText(const std::string& path) { return QFile::decodeName(path.c_str()); }
std::string Latin1(const QString& text) { return text.toLatin1().toStdString(); }

// Shows "B" and "S" again however the screenshot ends.
class ControlsHidden {
  public:
    // Only controls that are visible now are hidden and remembered, so Restore never shows one
    // that was already hidden.
    explicit ControlsHidden(std::initializer_list<QWidget*> controls) {
        for (QWidget* control : controls) {
            if (control->isVisible()) {
                hidden_.push_back(control);
                control->hide();
            }
        }
    }
    ~ControlsHidden() { Restore(); }
    // Clearing the list lets the destructor call this again after an explicit Restore without
    // effect.
    void Restore() {
        for (QWidget* control : hidden_) {
            control->show();
        }
        hidden_.clear();
    }

  private:
    std::vector<QWidget*> hidden_;
};

}  // namespace

// The form is the QObject parent, so it owns this object.
SavingCommands::SavingCommands(Form1& form) : QObject(&form), form_(form) {
    connect(&form, &Form1::writeTlmRequested, this, &SavingCommands::WriteTLMFile);
    connect(&form, &Form1::writeCsvRequested, this, &SavingCommands::WriteCSVFile);
    connect(&form, &Form1::screenshotRequested, this, &SavingCommands::SaveScreenshot);
    connect(&form, &Form1::infoRequested, this, &SavingCommands::ShowInfo);
}

// Each channel's caption, value and unit are read from the grid's widgets and converted to
// Latin-1.
GridTexts SavingCommands::GridOnView() const {
    const ChannelGrid& grid = form_.grid();
    GridTexts texts;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const auto i = static_cast<std::size_t>(channel);
        texts.captions[i] = Latin1(grid.Option1[i]->text());
        texts.values[i] = Latin1(grid.Text1[i]->text());
        texts.units[i] = Latin1(grid.Label2[i]->text());
    }
    return texts;
}

// The opening's selected files come first, with the current input path appended last.
std::vector<std::string> SavingCommands::LogsOfLoading() const {
    std::vector<std::string> logs;
    for (const QString& path : form_.opening().SelectedFiles()) {
        logs.push_back(PathBytes(path));
    }
    logs.push_back(form_.state().InputPath);
    return logs;
}

void SavingCommands::WriteNextToLog(const char* extension, std::string& writtenPath,
                                    const WriteFunction& write) {
    const ProgramState& state = form_.state();
    if (state.InputPath.empty()) {
        form_.SetStatus(QString::fromLatin1(kNoInputFile));
        return;
    }
    const std::string path = OutputPathFor(state.InputPath, extension, LogsOfLoading());
    // An empty string from write means success; any other text is shown as the error, and
    // writtenPath keeps its earlier value.
    if (const std::string error = write(path); !error.empty()) {
        form_.SetStatus(PathText(error));
        return;
    }
    writtenPath = path;
    form_.SetStatus(PathText(path) + QStringLiteral(" has been written"));
}

void SavingCommands::WriteTLMFile() {
    ProgramState& state = form_.state();
    WriteNextToLog(".tlm", state.TlmPath, [&](const std::string& path) {
        return WriteTlmReport(path, state, GridOnView());
    });
}

void SavingCommands::WriteCSVFile() {
    ProgramState& state = form_.state();
    // Taken from the system locale on each call, for example "," under a German locale, and passed
    // to the CSV writer.
    const std::string separator = Latin1(QLocale::system().decimalPoint());
    WriteNextToLog(".csv", state.CsvPath, [&](const std::string& path) {
        return WriteCsvFile(path, state, GridOnView().captions, separator);
    });
}

void SavingCommands::SaveScreenshot() {
    const ProgramState& state = form_.state();
    if (state.InputPath.empty()) {
        form_.SetStatus(QString::fromLatin1(kNoInputFile));
        return;
    }
    QWidget* client = form_.ui().client;
    // One image pixel per window pixel, whatever the screen's scale.
    QImage capture(client->size(), QImage::Format_RGB32);
    {
        // The block ends before any file is saved, so the two controls are visible again before an
        // error box can appear.
        ControlsHidden hidden{form_.ui().Check1, form_.ui().Command1};
        // Opening and writing wait while the window repaints for the picture.
        form_.SetBatchRunning(true);
        // Pending events run here so the hidden controls are gone from the painted window before
        // render copies it.
        form_.LetEventsRun();
        client->render(&capture);
        form_.SetBatchRunning(false);
    }
    const ScreenshotPaths paths =
        ScreenshotPathsFor(state.ImageFolder, state.InputPath, LogsOfLoading());
    const QString bitmap = PathText(paths.bitmap);
    // A failed bitmap stops here: there is no PNG attempt and no status change.
    if (const QString error = SaveBitmapFile(capture, bitmap); !error.isEmpty()) {
        ShowError(error);
        return;
    }
    form_.SetStatus(bitmap + QStringLiteral(" saved"));
    const QString png = PathText(paths.png);
    // If this fails, the bitmap stays on disk and the status still reports it saved.
    if (const QString error = SaveTransparentPng(capture, png); !error.isEmpty()) {
        ShowError(error);
        return;
    }
    // The bitmap was only the way to the PNG.
    QFile::remove(bitmap);
    form_.SetStatus(png + QStringLiteral(" converted and saved"));
}

void SavingCommands::ShowInfo() {
    // The QPointer turns null once the window is destroyed, so a new one is made; an open one is
    // only shown and raised.
    if (!info_) {
        info_ = new Info(&form_);
    }
    info_->show();
    info_->raise();
    info_->activateWindow();
}

void SavingCommands::ShowError(const QString& text) {
    // Multi-line error text is flattened to one line and elided before it is shown.
    form_.messages().Show(
        &form_, Message{.title = QStringLiteral("Error"),
                        .text = ElidedText(QString::fromStdString(OneLineText(text.toStdString()))),
                        .icon = QMessageBox::Information});
}

}  // namespace hk
