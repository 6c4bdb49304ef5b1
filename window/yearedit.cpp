#include "window/yearedit.h"

namespace {
constexpr QChar blankMark = u'_';
}

YearEdit::YearEdit(QWidget *parent) : QLineEdit(parent)
{
    // "0": a digit or nothing; the blank is shown as "_".
    setInputMask(QStringLiteral("0000;_"));
}

QString YearEdit::editText() const
{
    // text() drops the blanks and with them the positions; displayText()
    // keeps one character for each position.
    QString shown = displayText().leftJustified(positions, blankMark, true);
    shown.replace(blankMark, u' ');
    return shown;
}

void YearEdit::setEditText(const QString &text)
{
    QString cells = text.right(positions).rightJustified(positions, u' ');
    for (QChar &c : cells) {
        if (c < u'0' || c > u'9')
            c = blankMark;
    }
    setText(cells);
}
