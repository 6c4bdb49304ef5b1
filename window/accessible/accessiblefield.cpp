#include "window/accessible/accessiblefield.h"

#include "window/updown.h"
#include "window/accessible/updownvalue.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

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

class AccessibleField : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface,
                        public UpDownValue {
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

    // QAccessibleTextInterface
    QString text(int startOffset, int endOffset) const override
    {
        return textBetween(shown(), startOffset, endOffset);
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
        if (selectionIndex != 0 || !f || !f->hasSelectedText())
            return;
        *startOffset = f->selectionStart();
        *endOffset = f->selectionStart() + int(f->selectedText().size());
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        if (QLineEdit *f = field())
            f->deselect();
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        if (QLineEdit *f = field())
            f->setSelection(startOffset, endOffset - startOffset);
    }
    QRect characterRect(int offset) const override
    {
        const QLineEdit *f = field();
        if (!f)
            return {};
        // From where the text starts in the field: Qt keeps its own place
        // of the text private; for these short fields it does not scroll.
        const QString all = shown();
        offset = qBound(0, offset, int(all.size()));
        const QFontMetrics metrics(f->font());
        const QRect inside = f->contentsRect().marginsRemoved(f->textMargins());
        const int left = inside.x() + 2 + metrics.horizontalAdvance(all.left(offset));
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.at(offset)) : 1;
        const int top = inside.y() + (inside.height() - metrics.height()) / 2;
        return QRect(f->mapToGlobal(QPoint(left, top)), QSize(width, metrics.height()));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        QLineEdit *f = field();
        return f ? f->cursorPositionAt(f->mapFromGlobal(point)) : -1;
    }
    void scrollToSubstring(int startIndex, int) override { setCursorPosition(startIndex); }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        // One run, no attributes, over the whole text.
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override
    {
        if (QLineEdit *f = field()) {
            f->setSelection(startOffset, endOffset - startOffset);
            f->del();
        }
    }
    void insertText(int offset, const QString &text) override
    {
        if (QLineEdit *f = field()) {
            f->setCursorPosition(offset);
            f->insert(text);
        }
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (QLineEdit *f = field()) {
            f->setSelection(startOffset, endOffset - startOffset);
            f->insert(text);
        }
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
