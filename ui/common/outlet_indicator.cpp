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
    // Frames set aside wait for a person: the outlet works, but asks to be looked at.
    const bool setAside = health.state == OutletState::Working && health.setAside > 0;
    setStyleSheet(QStringLiteral("QLabel { background: %1; padding: 0 6px; border-radius: 3px; }")
                      .arg(StateColour(setAside ? OutletState::Waiting : health.state)));
    // The status bar gives up its message room first: an indicator is never cut, nor wider
    // than its text. A style sheet's size hint keeps to the fixed width it last had, so the
    // width is freed before it is measured.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    ensurePolished();
    setFixedWidth(sizeHint().width());
}

void OutletIndicator::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

// A count short enough for the status bar: exact up to 9999, then in thousands or millions
// (the exact figure is in the details).
QString CompactCount(std::uint64_t count) {
    if (count < 10000) {
        return QString::number(count);
    }
    if (count < 10000000) {
        return QString::number(count / 1000) + QLatin1Char('k');
    }
    return QString::number(count / 1000000) + QLatin1Char('M');
}

QString IndicatorText(const QString& caption, const OutletHealth& health) {
    // Five indicators share the window's width: a working one says only its name (its colour
    // and the details tell the rest); the others say what waits.
    const QString waiting = health.waiting > 0
                                ? QStringLiteral(" (%1 waiting)").arg(CompactCount(health.waiting))
                                : QString();
    switch (health.state) {
        case OutletState::Off:
            return caption + QStringLiteral(": off");
        case OutletState::Working:
            return health.setAside > 0
                       ? caption +
                             QStringLiteral(" (%1 set aside)").arg(CompactCount(health.setAside))
                       : caption;
        case OutletState::Waiting:
            return caption + (waiting.isEmpty() ? QStringLiteral(" (waiting)") : waiting);
        case OutletState::Failing:
            return caption + QStringLiteral(" failing") + waiting;
        case OutletState::Failed:
            return caption + QStringLiteral(" failed");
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
