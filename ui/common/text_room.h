#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QLabel;
class QLineEdit;

namespace hk {

// The width a one-line label needs to show the text whole in its font.
int LabelWidthFor(const QLabel& label, const QString& text);

// The width a line edit needs to show the text whole, with its frame and margins, in the given
// font (a value box is bold beyond a red bound) or in its own.
int LineEditWidthFor(const QLineEdit& edit, const QString& text, const QFont& font);
int LineEditWidthFor(const QLineEdit& edit, const QString& text);

// The widest of the texts in the font.
QString WidestText(const QFont& font, const QStringList& texts);

// A date and time "yyyy-MM-dd HH:mm:ss" written with the font's widest digit, as wide as any
// such stamp can be.
QString WidestStamp(const QFont& font);

}  // namespace hk
