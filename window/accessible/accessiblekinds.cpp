#include "window/accessible/accessiblekinds.h"

#include "window/accessible/accessiblefield.h"
#include "window/accessible/accessiblegrid.h"
#include "window/qtneeds.h"
#include "window/accessible/qtown.h"
#include "window/grouptitles.h"
#include "window/signlist.h"
#include "window/stringgrid.h"
#include "window/updown.h"
#include "window/accessible/updownvalue.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace {

// Spin arrows bound to a field: a spin button whose value is what the
// field shows (updownvalue.h); its two arrows are its children.
class AccessibleUpDown : public QAccessibleWidget, public UpDownValue {
public:
    explicit AccessibleUpDown(UpDown *spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return valueText();
        return QAccessibleWidget::text(t);
    }

private:
    // Checked: an interface can be asked while its widget is going.
    UpDown *upDown() const { return qobject_cast<UpDown *>(object()); }
    UpDown *valueArrows() const override { return upDown(); }
};

// The sign list as Qt presents a closed drop-down list, the list of signs
// its one child, opened by its action. It is named by its label, "Знак
// зодиака", and its value is the chosen sign, none while none is chosen.
// (Qt names its own lists on Linux by their entry, and a screen reader then
// says both the label and the sign twice.) The value reaches Orca as the
// list's text (Qt 6.4) or its "valuetext" attribute (Qt 6.8): see qtNeeds.
class AccessibleSignList : public QAccessibleWidget,
                           public ReadOnlyText
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    ,
                           public QAccessibleAttributesInterface,
                           public QAccessibleSelectionInterface
#endif
{
public:
    explicit AccessibleSignList(SignList *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && qtNeeds::signAsText)
            return static_cast<QAccessibleTextInterface *>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (type == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface *>(this);
        if (type == QAccessible::SelectionInterface)
            return static_cast<QAccessibleSelectionInterface *>(this);
#endif
        return QAccessibleWidget::interface_cast(type);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QList<QAccessible::Attribute> attributeKeys() const override { return {QAccessible::Attribute::Custom}; }
    QVariant attributeValue(QAccessible::Attribute key) const override { return valueTextAttribute(key, shown()); }

    // The chosen sign's entry as the list's one selected item: where a
    // screen reader looks for the new sign when the list tells that its
    // selection changed (Qt's telling of a drop-down list's new value).
    // A screen reader does not choose the sign through it.
    int selectedItemCount() const override { return chosenEntry() ? 1 : 0; }
    QList<QAccessibleInterface *> selectedItems() const override
    {
        QAccessibleInterface *entry = chosenEntry();
        return entry ? QList<QAccessibleInterface *>{entry} : QList<QAccessibleInterface *>{};
    }
    bool select(QAccessibleInterface *) override { return false; }
    bool unselect(QAccessibleInterface *) override { return false; }
    bool selectAll() override { return false; }
    bool clear() override { return false; }
#endif

    int childCount() const override { return list() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        const SignList *l = list();
        return l && index == 0 ? QAccessible::queryAccessibleInterface(l->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const SignList *l = list();
        return l && child && child->object() == l->view() ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        SignList *l = list();
        if (l && (action == showMenuAction() || action == pressAction())) {
            if (l->view()->isVisible())
                l->hidePopup();
            else
                l->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // The chosen sign as text: whole, with the caret before it.
    QString text(int startOffset, int endOffset) const override
    {
        return textBetween(shown(), startOffset, endOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    // Each letter where the closed list draws it, in the field of its
    // sign: so a review of the window puts the sign on its label's line,
    // as the letters of the fields beside it are.
    QRect characterRect(int offset) const override
    {
        const SignList *l = list();
        const QString sign = shown();
        if (!l || offset < 0 || offset >= sign.size())
            return {};
        QStyleOptionComboBox option;
        option.initFrom(l);
        option.editable = l->isEditable();
        option.frame = l->hasFrame();
        option.currentText = sign;
        option.subControls = QStyle::SC_All;
        const QRect field = l->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, l);
        const QFontMetrics metrics = l->fontMetrics();
        const int line = std::min(field.height(), metrics.height());
        const QRect letter(field.x() + metrics.horizontalAdvance(sign.left(offset)),
                           field.y() + (field.height() - line) / 2, metrics.horizontalAdvance(sign.at(offset)), line);
        return QRect(l->mapToGlobal(letter.topLeft()), letter.size());
    }
    int offsetAtPoint(const QPoint &) const override { return -1; }

private:
    // Checked: an interface can be asked while its widget is going.
    SignList *list() const { return qobject_cast<SignList *>(object()); }
    QString shown() const
    {
        const SignList *l = list();
        return l ? l->text() : QString();
    }
    QAccessibleInterface *chosenEntry() const
    {
        const SignList *l = list();
        return l ? accessibleSignEntry(l, l->currentIndex()) : nullptr;
    }
};

// A group box as Qt tells it (a panel named by its title, labelling what is
// in it), and its title as text where the title is drawn: a screen
// reader's review of the window, which reads the text of what it shows and
// only the names of what has nothing in it, puts the title on its line.
class AccessibleGroupBox : public QtOwnWrapper, public ReadOnlyText {
public:
    AccessibleGroupBox(QGroupBox *box, QAccessible::Id qt) : QtOwnWrapper(box, qt) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QtOwnWrapper::interface_cast(type);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return textBetween(title(), startOffset, endOffset);
    }
    int characterCount() const override { return int(title().size()); }
    // Each letter where the style draws it: the title's text stands centred
    // in the place the style gives it.
    QRect characterRect(int offset) const override
    {
        const QGroupBox *b = box();
        const QString t = title();
        if (!b || offset < 0 || offset >= t.size())
            return {};
        const QRect place = groupTitleRect(*b);
        const QFontMetrics metrics = b->fontMetrics();
        const int left = place.x() + (place.width() - metrics.horizontalAdvance(t)) / 2;
        const QRect letter(left + metrics.horizontalAdvance(t.left(offset)), place.y(),
                           metrics.horizontalAdvance(t.at(offset)), place.height());
        return QRect(b->mapToGlobal(letter.topLeft()), letter.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        for (int i = 0; i < characterCount(); ++i) {
            if (characterRect(i).contains(point))
                return i;
        }
        return -1;
    }

private:
    // Checked: an interface can be asked while its widget is going.
    QGroupBox *box() const { return qobject_cast<QGroupBox *>(object()); }
    QString title() const
    {
        const QGroupBox *b = box();
        return b ? b->title() : QString();
    }
};

}  // namespace

QAccessibleInterface *accessibleSignEntry(const SignList *list, int index)
{
    if (index < 0)
        return nullptr;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list->view());
    QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
    return table ? table->cellAt(index, list->modelColumn()) : nullptr;
}

QAccessibleInterface *accessibleKind(const QString &className, QObject *object)
{
    if (makingQtOwn(object))
        return nullptr;
    if (className == QLatin1String("QLineEdit") || className == QLatin1String("YearEdit")) {
        if (auto *field = qobject_cast<QLineEdit *>(object))
            return accessibleField(field);
        return nullptr;
    }
    if (className == QLatin1String("SignList")) {
        if (auto *list = qobject_cast<SignList *>(object))
            return new AccessibleSignList(list);
        return nullptr;
    }
    if (className == QLatin1String("QGroupBox")) {
        auto *box = qobject_cast<QGroupBox *>(object);
        const QAccessible::Id qt = box ? qtOwnInterface(box) : 0;
        return qt ? new AccessibleGroupBox(box, qt) : nullptr;
    }
    if (className == QLatin1String("StringGrid")) {
        if (auto *grid = qobject_cast<StringGrid *>(object))
            return accessibleGrid(grid);
        return nullptr;
    }
    if (className == QLatin1String("UpDown")) {
        if (auto *spin = qobject_cast<UpDown *>(object))
            return new AccessibleUpDown(spin);
        return nullptr;
    }
    if (className == QLatin1String("QFrame")) {
        // A bevel is a line between parts of the window; a plain frame
        // holding controls is a panel. Qt calls both a border. Frames of
        // other kinds (a list's popup, say) keep what Qt gives them.
        auto *frame = qobject_cast<QFrame *>(object);
        if (!frame || frame->metaObject() != &QFrame::staticMetaObject)
            return nullptr;
        const QFrame::Shape shape = frame->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine)
            return new QAccessibleWidget(frame, QAccessible::Separator);
        return new QAccessibleWidget(frame, QAccessible::Pane);
    }
    if (className == QLatin1String("QWidget")) {
        // A top-level widget of no more special kind is a window, not a
        // filler.
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}
