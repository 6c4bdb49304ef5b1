#pragma once
// How an input field appears to assistive technology: as Qt's own line
// edit interface answers, but with one text attribute run over the whole
// text (Qt gives an empty run at every offset, which Orca 43 merges into a
// run that ends a character short and reads the value cut by its last
// character) and each character where the field, scrolled, draws it; a
// field with spin arrows bound to it told as a spin button whose value is
// what it shows, so that a screen reader says each value the arrows step to.

#include <QString>

class QAccessibleInterface;
class QLineEdit;

QAccessibleInterface *accessibleField(QLineEdit *field);

// The part of a text interface's text between two offsets, as screen
// readers ask for it: an end of -1 is the text's end; offsets outside are
// brought within.
QString textBetween(const QString &all, int startOffset, int endOffset);
