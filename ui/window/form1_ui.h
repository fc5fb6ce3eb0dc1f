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

}  // namespace hk
