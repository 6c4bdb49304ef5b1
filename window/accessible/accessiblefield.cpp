#include "window/accessible/accessiblefield.h"

#include "window/qtneeds.h"
#include "window/updown.h"
#include "window/accessible/updownvalue.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QTextLayout>
#include <QLineEdit>
#include <algorithm>

namespace {

// The spin arrows bound to the field, if any: beside it, in its parent.
UpDown *arrowsOf(const QLineEdit *field)
{
    if (!field->parentWidget())
        return nullptr;
    for (UpDown *arrows : field->parentWidget()->findChildren<UpDown *>(Qt::FindDirectChildrenOnly)) {
        if (arrows->associate() == field)
            return arrows;
    }
    return nullptr;
}

// The field's text laid out on one line in its font, as the field lays it
// out: x of each caret position from the text's start.
class Layout {
public:
    Layout(const QLineEdit *field, const QString &text) : layout_(text, field->font())
    {
        layout_.beginLayout();
        line_ = layout_.createLine();
        layout_.endLayout();
    }
    int x(int offset) const { return line_.isValid() ? qRound(line_.cursorToX(offset)) : 0; }

private:
    QTextLayout layout_;
    QTextLine line_;
};

// Where the field draws its caret, scrolled as it is.
QRect caretRect(const QLineEdit *field)
{
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
}
// The caret's own line within that rectangle, which reaches either side of it.
int caretX(const QRect &caret)
{
    return caret.x() + caret.width() / 2;
}

class AccessibleField : public QAccessibleWidget,
                        public EndingTextInterface,
                        public QAccessibleEditableTextInterface,
                        public UpDownValue
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    ,
                        public QAccessibleAttributesInterface
#endif
{
public:
    explicit AccessibleField(QLineEdit *field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    // Asked each time: the arrows are bound after the field is made.
    QAccessible::Role role() const override { return arrows() ? QAccessible::SpinBox : QAccessible::EditableText; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface *>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface *>(this);
        case QAccessible::ValueInterface:
            return arrows() ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        case QAccessible::AttributesInterface:
            return arrows() ? static_cast<QAccessibleAttributesInterface *>(this) : nullptr;
#endif
        default:
            return QAccessibleWidget::interface_cast(type);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        if (const QLineEdit *f = field()) {
            st.editable = !f->isReadOnly();
            st.readOnly = f->isReadOnly();
            st.selectableText = true;
            st.passwordEdit = f->echoMode() != QLineEdit::Normal;
        }
        return st;
    }

    QString text(QAccessible::Text t) const override
    {
        const QLineEdit *f = field();
        if (t == QAccessible::Value && f)
            return shown();
        return QAccessibleWidget::text(t);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // A spin field's value in words, which Orca 48 reads before the value's
    // number: what the field shows.
    QList<QAccessible::Attribute> attributeKeys() const override { return {QAccessible::Attribute::Custom}; }
    QVariant attributeValue(QAccessible::Attribute key) const override { return valueTextAttribute(key, valueText()); }
#endif

    // QAccessibleTextInterface, answering each call as Qt's own line edit
    // interface does (but for the attribute runs, and an end of -1).
    QString text(int startOffset, int endOffset) const override
    {
        if (endOffset == -1)
            endOffset = characterCount();
        if (startOffset > endOffset)
            return {};
        return shown().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(atCaret(offset), boundaryType, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        return EndingTextInterface::textAtOffset(atCaret(offset), boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override
    {
        return QAccessibleTextInterface::textAfterOffset(atCaret(offset), boundaryType, startOffset, endOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    int cursorPosition() const override { return field() ? field()->cursorPosition() : 0; }
    void setCursorPosition(int position) override
    {
        if (QLineEdit *f = field())
            f->setCursorPosition(position);
    }
    int selectionCount() const override { return field() && field()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QLineEdit *f = field();
        if (selectionIndex != 0 || !f)
            return;
        // -1, -1 where nothing is selected.
        *startOffset = f->selectionStart();
        *endOffset = *startOffset + int(f->selectedText().size());
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        QLineEdit *f = field();
        if (selectionIndex == 0 && f)
            f->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        QLineEdit *f = field();
        if (selectionIndex == 0 && f)
            f->setSelection(startOffset, endOffset - startOffset);
    }
    // Where the field draws the character: its place in the text laid out
    // as the field lays it out, moved by as much as the field has scrolled
    // (known from where it draws the caret).
    QRect characterRect(int offset) const override
    {
        const QLineEdit *f = field();
        const QString all = shown();
        if (!f || offset < 0 || offset > all.size())
            return {};
        const Layout line(f, all);
        const QRect caret = caretRect(f);
        const int left = caretX(caret) + line.x(offset) - line.x(f->cursorPosition());
        const int width = offset < all.size() ? line.x(offset + 1) - line.x(offset) : 1;
        return QRect(f->mapToGlobal(QPoint(left, caret.y())), QSize(qMax(1, width), caret.height()));
    }
    // The character drawn there, -1 where none is.
    int offsetAtPoint(const QPoint &point) const override
    {
        const QLineEdit *f = field();
        if (!f)
            return -1;
        const QString all = shown();
        const QPoint at = f->mapFromGlobal(point);
        if (!f->rect().contains(at))
            return -1;
        const Layout line(f, all);
        const int x = at.x() - caretX(caretRect(f)) + line.x(f->cursorPosition());
        for (int i = 0; i < all.size(); ++i) {
            if (x >= line.x(i) && x < line.x(i + 1))
                return i;
        }
        return -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        setCursorPosition(endIndex);
        setCursorPosition(startIndex);
    }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        // One run, no attributes, over the whole text.
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // QAccessibleEditableTextInterface: the text set anew, as Qt's own does,
    // so that offsets outside the text change nothing.
    void deleteText(int startOffset, int endOffset) override
    {
        if (QLineEdit *f = field())
            f->setText(f->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        QLineEdit *f = field();
        if (!f)
            return;
        // Past the end, the gap is spaces, as the field would show it:
        // QString fills it with spaces on Qt 6.4, with NULs later.
        QString all = f->text();
        if (offset > all.size() && !text.isEmpty())
            all.append(QString(offset - all.size(), u' '));
        f->setText(all.insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        QLineEdit *f = field();
        if (!f)
            return;
        QString all = f->text();
        if (startOffset > all.size() && !text.isEmpty())
            all.append(QString(startOffset - all.size(), u' '));
        // A reversed range replaces nothing: the text goes in at its start
        // (later Qts' QString leaves NULs for it).
        f->setText(all.replace(startOffset, std::max(endOffset - startOffset, 0), text));
    }

private:
    // Checked: an interface can be asked while its widget is going.
    QLineEdit *field() const { return qobject_cast<QLineEdit *>(object()); }
    UpDown *arrows() const
    {
        const QLineEdit *f = field();
        return f ? arrowsOf(f) : nullptr;
    }
    UpDown *valueArrows() const override { return arrows(); }
    // -2 stands for the caret.
    int atCaret(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    // What the field shows; nothing of a password.
    QString shown() const
    {
        const QLineEdit *f = field();
        if (!f)
            return {};
        return f->echoMode() == QLineEdit::Normal ? f->text() : f->displayText();
    }
};

}  // namespace

QAccessibleInterface *accessibleField(QLineEdit *field)
{
    return new AccessibleField(field);
}

QString textBetween(const QString &all, int startOffset, int endOffset)
{
    startOffset = qBound(0, startOffset, int(all.size()));
    endOffset = endOffset < 0 ? int(all.size()) : qBound(startOffset, endOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

QString EndingTextInterface::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                          int *endOffset) const
{
    if (qtNeeds::textEndsByWords
        && (boundaryType == QAccessible::WordBoundary || boundaryType == QAccessible::SentenceBoundary)) {
        if (offset < 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        if (offset > 0 && offset >= characterCount())
            offset = characterCount() - 1;
    }
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
QVariant valueTextAttribute(QAccessible::Attribute key, const QString &words)
{
    if (key != QAccessible::Attribute::Custom)
        return {};
    QHash<QString, QString> custom;
    custom.insert(QStringLiteral("valuetext"), words);
    return QVariant::fromValue(custom);
}
#endif
