/*
 * Shows each message as a modal box with one OK button.
 */
#include "message_boxes.h"

namespace hk {

void DialogMessageBoxes::Show(QWidget* parent, const Message& message) {
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace hk
