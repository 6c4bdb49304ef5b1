#pragma once
// How an input field appears to assistive technology: as Qt's own line
// edit interface answers, but with one text attribute run over the whole
// text (Qt gives an empty run at every offset, which Orca 43 merges into a
// run that ends a character short and reads the value cut by its last
// character) and each character where the field, scrolled, draws it; a
// field with spin arrows bound to it told as a spin button whose value is
// what it shows, so that a screen reader says each value the arrows step to.

#include <QAccessible>
#include <QString>

class QAccessibleInterface;
class QLineEdit;

QAccessibleInterface *accessibleField(QLineEdit *field);

// The part of a text interface's text between two offsets, as screen
// readers ask for it: an end of -1 is the text's end; offsets outside are
// brought within.
QString textBetween(const QString &all, int startOffset, int endOffset);

// A text interface whose answers by words and sentences come to an end:
// Qt 6.4's own loops for ever at the text's end, where the caret stands
// after typing, and before its start. At the end it gives the word or
// sentence that ends there; before the text, none.
class EndingTextInterface : public QAccessibleTextInterface {
public:
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// A value in words, as the "valuetext" object attribute that Orca 48 reads
// before a value's number; nothing for any other attribute.
QVariant valueTextAttribute(QAccessible::Attribute key, const QString &words);
#endif

// A text that is only read (a chosen sign, a title): the caret before it,
// nothing selected or to select, one attribute run over it.
class ReadOnlyText : public EndingTextInterface {
public:
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }
};
