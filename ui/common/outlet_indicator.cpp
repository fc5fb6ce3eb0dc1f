#include "outlet_indicator.h"

#include <QMouseEvent>

namespace hk {

namespace {

QString StateColour(OutletState state) {
    switch (state) {
        case OutletState::Working:
            return QStringLiteral("#c8e6c9");
        case OutletState::Waiting:
            return QStringLiteral("#fff3c4");
        case OutletState::Failing:
        case OutletState::Failed:
            return QStringLiteral("#f4c7c3");
        case OutletState::Off:
            break;
    }
    return QStringLiteral("transparent");
}

}  // namespace

OutletIndicator::OutletIndicator(QString caption, QWidget* parent)
    : QLabel(parent), caption_(std::move(caption)) {
    setObjectName(QStringLiteral("Indicator") + caption_);
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void OutletIndicator::Show(const OutletHealth& health) {
    setVisible(health.state != OutletState::Off);
    setText(IndicatorText(caption_, health));
    setToolTip(HealthDetails(health) + QStringLiteral("\nA click opens the station panel."));
    setStyleSheet(QStringLiteral("QLabel { background: %1; padding: 0 6px; border-radius: 3px; }")
                      .arg(StateColour(health.state)));
    // The status bar gives up its message room first: an indicator is never cut.
    setMinimumWidth(sizeHint().width());
}

void OutletIndicator::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

QString IndicatorText(const QString& caption, const OutletHealth& health) {
    const QString waiting =
        health.waiting > 0 ? QStringLiteral(": %1 waiting").arg(health.waiting) : QString();
    switch (health.state) {
        case OutletState::Off:
            return caption + QStringLiteral(": off");
        case OutletState::Working:
            return caption + QStringLiteral(": %1 %2")
                                 .arg(health.done)
                                 .arg(QString::fromLatin1(DoneWord(health.name)));
        case OutletState::Waiting:
            return caption + (waiting.isEmpty() ? QStringLiteral(": waiting") : waiting);
        case OutletState::Failing:
            return caption + QStringLiteral(" failing") + waiting;
        case OutletState::Failed:
            return caption + QStringLiteral(" failed: %1 lost").arg(health.failed);
    }
    return caption;
}

QString HealthDetails(const OutletHealth& health) {
    QString text = QString::fromStdString(HealthLine(health));
    for (const OutletProblem& problem : health.recent) {
        text += QStringLiteral("\n%1  %2")
                    .arg(QString::fromStdString(UtcText(problem.when)),
                         QString::fromStdString(problem.text));
    }
    return text;
}

}  // namespace hk
