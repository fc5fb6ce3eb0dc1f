#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QSvgWidget;

namespace hk {

// The About window: program name, version and notices. It is not modal and is built anew
// each time it is opened after having been closed.
class Info : public QWidget {
    Q_OBJECT

  public:
    explicit Info(QWidget* parent = nullptr);

    static QString VersionText();

    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label8 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label11 = nullptr;
    QSvgWidget* Image1 = nullptr;

  protected:
    // Escape closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void LoadTexts();
    // Where a text needs more room than its place gives (a wide font), its label widens and
    // what stands to its right moves over; the window grows to hold them.
    void FitToTexts();
};

}  // namespace hk
