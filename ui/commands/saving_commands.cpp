/*
 * Carries out the menu's saving commands from the loading's stored beacons. The TLM and CSV
 * writers share WriteNextToLog, which names the output after the last log read, runs the writer it
 * is given and reports the result on the status line. The screenshot is written as a bitmap first
 * and then converted to a PNG, and its errors go to a message box. The About window is made once
 * and brought back while it exists.
 */
#include "saving_commands.h"

#include <QFile>

#include "csv_file.h"
#include "elided_text.h"
#include "grid_texts.h"
#include "message_boxes.h"
#include "one_line_text.h"
#include "output_names.h"
#include "picture_files.h"
#include "qt_texts.h"
#include "screenshot_names.h"
#include "tlm_report.h"

namespace hk {

namespace {

// Shown on the status line whenever a command needs a log read and none has been.
constexpr const char* kNoInputFile = "no input file";

}  // namespace

// window becomes the QObject parent, so Qt deletes the commands with the window; loading and
// messages are held by reference and must outlive them.
SavingCommands::SavingCommands(const Loading& loading, std::string decimalSeparator,
                               SavingHooks hooks, MessageBoxes& messages, QWidget* window)
    : QObject(window),
      loading_(loading),
      decimalSeparator_(std::move(decimalSeparator)),
      hooks_(std::move(hooks)),
      messages_(messages),
      window_(window) {}

// writtenPath changes only when write returns an empty string, so TlmPath and CsvPath keep the
// last output that succeeded.
void SavingCommands::WriteNextToLog(const char* extension, std::string& writtenPath,
                                    const WriteFunction& write) {
    const std::string* log = loading_.LastLogRead();
    if (log == nullptr) {
        hooks_.showStatus(QString::fromLatin1(kNoInputFile));
        return;
    }
    const std::string path = OutputPathFor(*log, extension, loading_.LogPaths());
    // A writer returns why it failed, or an empty string when it succeeded.
    if (const std::string error = write(path); !error.empty()) {
        hooks_.showStatus(PathText(error));
        return;
    }
    writtenPath = path;
    hooks_.showStatus(PathText(path) + QStringLiteral(" has been written"));
}

void SavingCommands::WriteTLMFile() {
    WriteNextToLog(".tlm", tlmPath_, [&](const std::string& path) {
        return WriteTlmReport(path, loading_.StoredBeacons(),
                              TableGridTexts(hooks_.beaconOnView(), decimalSeparator_));
    });
}

void SavingCommands::WriteCSVFile() {
    // The CSV needs only the column captions, so no beacon is passed to TableGridTexts.
    WriteNextToLog(".csv", csvPath_, [&](const std::string& path) {
        return WriteCsvFile(path, loading_.StoredBeacons(),
                            TableGridTexts(nullptr, decimalSeparator_).captions, decimalSeparator_);
    });
}

void SavingCommands::SaveScreenshot() {
    const std::string* log = loading_.LastLogRead();
    if (log == nullptr) {
        hooks_.showStatus(QString::fromLatin1(kNoInputFile));
        return;
    }
    const QImage capture = hooks_.captureWindow();
    const ScreenshotPaths paths = ScreenshotPathsFor(imageFolder_, *log, loading_.LogPaths());
    const QString bitmap = PathText(paths.bitmap);
    // On failure no PNG is tried and the error goes to a message box rather than the status line.
    if (const QString error = SaveBitmapFile(capture, bitmap); !error.isEmpty()) {
        ShowError(error);
        return;
    }
    hooks_.showStatus(bitmap + QStringLiteral(" saved"));
    const QString png = PathText(paths.png);
    // If the PNG fails, the bitmap already reported as saved stays on disk.
    if (const QString error = SaveTransparentPng(capture, png); !error.isEmpty()) {
        ShowError(error);
        return;
    }
    // The bitmap was only the way to the PNG.
    QFile::remove(bitmap);
    hooks_.showStatus(png + QStringLiteral(" converted and saved"));
}

// info_ is a QPointer, so it reads null once the window is destroyed and a new one is made then.
void SavingCommands::ShowInfo() {
    if (!info_) {
        info_ = new Info(window_);
    }
    info_->show();
    info_->raise();
    info_->activateWindow();
}

void SavingCommands::ShowError(const QString& text) {
    messages_.Show(
        window_,
        Message{.title = QStringLiteral("Error"),
                .text = ElidedText(QString::fromStdString(OneLineText(text.toStdString()))),
                .icon = QMessageBox::Information});
}

}  // namespace hk
