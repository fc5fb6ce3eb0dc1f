#pragma once

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QScrollBar;
class QWidget;

namespace hk {

// The main window's menu and its controls outside the grid and the chart, by their names.
struct Form1Ui {
    QWidget* client = nullptr;

    QMenu* MnuFile = nullptr;
    QAction* MenuFileOpen = nullptr;
    QAction* MnuOpenServerlog = nullptr;
    QAction* MenuFileExit = nullptr;
    QMenu* MnuSettings = nullptr;
    QAction* WriteCSVFile = nullptr;
    QAction* WriteTLMFile = nullptr;
    QAction* MnuInfo = nullptr;

    QLabel* Label6 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* CheckOthers = nullptr;
    QPushButton* Command1 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text2 = nullptr;
    QScrollBar* HScroll1 = nullptr;
};

inline constexpr int kClientWidth = 685;
inline constexpr int kClientHeight = 573;

// Makes the menu bar and the controls at their places in a fixed client area of the window.
Form1Ui BuildForm1Ui(QMainWindow* window);

// Where the grid or the longest texts of the labels and lines below it need more room than
// their places give (a wide font), the client area grows: the grid and the chart's frame
// stretch, the line of labels and the position text keep to the right edge and widen to the
// left, and the status line gives up what the position text takes.
void FitToTexts(const Form1Ui& ui, QWidget* grid, QWidget* chart);

// The position text `width` wide, keeping to the scroll bar; the status line has what is left.
void PlacePositionText(const Form1Ui& ui, int width);

}  // namespace hk
