#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace hk {

struct Message {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Tells the user something that needs an OK. The window shows real message boxes; tests record.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual void Show(QWidget* parent, const Message& message) = 0;
};

class DialogMessageBoxes : public MessageBoxes {
  public:
    void Show(QWidget* parent, const Message& message) override;
};

}  // namespace hk
