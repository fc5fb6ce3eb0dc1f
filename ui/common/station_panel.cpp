/*
 * A dialog with only a Close button that shows, read-only, the details of every outlet the
 * callback returns, with a blank line between outlets.
 */
#include "station_panel.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "outlet_indicator.h"

namespace hk {

// outlets is called on every Refresh, so the text shows the outlets as they were at that call; the
// constructor fills the text once.
StationPanel::StationPanel(std::function<std::vector<OutletHealth>()> outlets, QWidget* parent)
    : QDialog(parent), outlets_(std::move(outlets)), text_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("StationPanel"));
    setWindowTitle(QStringLiteral("Station"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(560, 320);
    Refresh();
}

void StationPanel::Refresh() {
    QString text;
    for (const OutletHealth& health : outlets_()) {
        if (!text.isEmpty()) {
            text += QStringLiteral("\n\n");
        }
        // An outlet that is off shows only its name and "off", without its recent problems.
        text += health.state == OutletState::Off
                    ? QString::fromStdString(health.name) + QStringLiteral(": off")
                    : HealthDetails(health);
    }
    text_->setPlainText(text);
}

// The text as the last Refresh left it.
QString StationPanel::Text() const { return text_->toPlainText(); }

}  // namespace hk
