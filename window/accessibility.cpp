#include "window/accessibility.h"

#include "window/accessiblefield.h"
#include "window/signlist.h"
#include "window/updown.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <utility>
#include <vector>

namespace {

// What Qt does not do for screen readers on every version, done here by
// hand, decided in this one place. Each was needed on Qt 6.4 (Orca 43) and
// tried without on Qt 6.8 (Orca 48): what Qt 6.8 does itself is left to it
// from there on, versions between keep the work-around.
namespace qtNeeds {

// The Focus event of a field reached by Tab goes out before its caret
// event (FocusFirst). Qt 6.4 and Qt 6.8 alike send the caret event first
// where the caret lands elsewhere than it last was; Orca 48 copes, Orca 43
// then says nothing.
constexpr bool focusBeforeCaret = true;

// The sign as text, where Orca 43 reads a closed drop-down list's value:
// from Qt 6.8 the list gives it as its "valuetext" object attribute
// (QAccessibleAttributesInterface), which Orca 48 reads first. A build
// with Qt 6.8 runs on Qt 6.8 or later only.
constexpr bool signAsText = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// A sign chosen by key in the closed list as the focus on its entry: needed
// on Qt 6.4 and 6.8 alike (announceCurrentItem).

}  // namespace qtNeeds

// Spin arrows bound to a field: a spin button whose value is the one the
// arrows step from; its two arrows are its children.
class AccessibleUpDown : public QAccessibleWidget, public QAccessibleValueInterface {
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
        if (t == QAccessible::Value) {
            const UpDown *spin = upDown();
            return spin ? QString::number(spin->value()) : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override
    {
        const UpDown *spin = upDown();
        return spin ? QVariant(spin->value()) : QVariant();
    }
    void setCurrentValue(const QVariant &value) override
    {
        if (UpDown *spin = upDown())
            spin->setValue(value.toInt());
    }
    QVariant maximumValue() const override
    {
        const UpDown *spin = upDown();
        return spin ? QVariant(spin->maximum()) : QVariant();
    }
    QVariant minimumValue() const override
    {
        const UpDown *spin = upDown();
        return spin ? QVariant(spin->minimum()) : QVariant();
    }
    QVariant minimumStepSize() const override
    {
        const UpDown *spin = upDown();
        return spin ? QVariant(spin->increment()) : QVariant();
    }

private:
    // Checked: an interface can be asked while its widget is going.
    UpDown *upDown() const { return qobject_cast<UpDown *>(object()); }
};

// The sign list as Qt presents a closed drop-down list, the list of signs
// its one child, opened by its action. It is named by its label, "Знак
// зодиака", and its value is the chosen sign, none while none is chosen.
// (Qt names its own lists on Linux by their entry, and a screen reader then
// says both the label and the sign twice.) The value reaches Orca as the
// list's text (Qt 6.4) or its "valuetext" attribute (Qt 6.8): see qtNeeds.
class AccessibleSignList : public QAccessibleWidget,
                           public QAccessibleTextInterface
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    ,
                           public QAccessibleAttributesInterface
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
#endif
        return QAccessibleWidget::interface_cast(type);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QList<QAccessible::Attribute> attributeKeys() const override { return {QAccessible::Attribute::Custom}; }
    QVariant attributeValue(QAccessible::Attribute key) const override
    {
        if (key != QAccessible::Attribute::Custom)
            return {};
        QHash<QString, QString> custom;
        custom.insert(QStringLiteral("valuetext"), shown());
        return QVariant::fromValue(custom);
    }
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
        const QString all = shown();
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    // Checked: an interface can be asked while its widget is going.
    SignList *list() const { return qobject_cast<SignList *>(object()); }
    QString shown() const
    {
        const SignList *l = list();
        return l ? l->text() : QString();
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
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

// Where the events go once put in order: the platform's bridge to
// assistive technology, unless a test listens instead.
QAccessible::UpdateHandler output = nullptr;

void forward(QAccessibleEvent *event)
{
    if (output) {
        output(event);
        return;
    }
    // The bridge is reached only through updateAccessibility with no handler
    // installed: ours steps aside for the one event.
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

// Orca takes a caret event from a focused field that is not yet its focus
// as the focus moving there, silently, and the Focus event after it as
// nothing new. Qt 6.4 sends the caret event of a field that takes the focus
// from its focus-in, before the Focus event itself, whenever the caret lands
// elsewhere than it last was: the field reached by Tab is then not spoken.
// So a caret event from the control taking the focus is held until its
// Focus event has gone out. (Only where qtNeeds::focusBeforeCaret.)
class FocusFirst : public QObject {
public:
    // One for each application, which owns it: a second application in the
    // same process (as tests make) gets one of its own.
    static FocusFirst &instance()
    {
        static QPointer<FocusFirst> one;
        if (!one)
            one = new FocusFirst(qApp);
        return *one;
    }

    void handle(QAccessibleEvent *event)
    {
        if (entering_ && event->object() == entering_) {
            if (event->type() == QAccessible::TextCaretMoved) {
                held_.push_back(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
                return;
            }
            if (event->type() == QAccessible::Focus) {
                forward(event);
                release();
                return;
            }
        }
        forward(event);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            release();
            entering_ = watched;
            // No Focus event follows where the window is not active: what
            // was held goes out on the next turn.
            QTimer::singleShot(0, this, [this] { release(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FocusFirst(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

    void release()
    {
        const QPointer<QObject> control = std::exchange(entering_, nullptr);
        const std::vector<int> held = std::exchange(held_, {});
        for (const int position : held) {
            if (!control)
                return;
            QAccessibleTextCursorEvent caret(control, position);
            forward(&caret);
        }
    }

    QPointer<QObject> entering_;  // the control taking the focus
    std::vector<int> held_;       // its caret positions, in order
};

// A drop-down list tells of its new entry by a value change, which Qt 6.11
// hands on as a selection change, and Orca 51 speaks it beside the entry's
// focus or the list's value as the focus comes back: the sign said twice.
// The sign list's sign is told by those alone, on every Qt (Qt 6.4 and 6.8
// hand the event on as nothing Orca speaks).
bool toldOtherwise(const QAccessibleEvent *event)
{
    return event->type() == QAccessible::ValueChanged && qobject_cast<const SignList *>(event->object());
}

// The list whose entries' focus Qt is not to tell (QuietEntries).
QPointer<QComboBox> quietList;

// Qt 6.4 and 6.8 tell a closed list's entries as a key changes its entry:
// first the one the closed list's view had last (an old sign: the view does
// not follow the arrow keys), for a first letter the new one too; the list
// tells its new sign itself (announceCurrentItem).
bool entryToldOtherwise(QAccessibleEvent *event)
{
    // Open (a key that opens it), the list tells its entries as Qt does.
    if (!quietList || event->type() != QAccessible::Focus || quietList->view()->isVisible())
        return false;
    QAccessibleInterface *entry = event->accessibleInterface();
    QAccessibleInterface *view = entry && entry->role() == QAccessible::ListItem ? entry->parent() : nullptr;
    return view && view->object() == quietList->view();
}

void ordered(QAccessibleEvent *event)
{
    if (toldOtherwise(event) || entryToldOtherwise(event))
        return;
    if (qtNeeds::focusBeforeCaret)
        FocusFirst::instance().handle(event);
    else
        forward(event);
}

}  // namespace

void installAccessibility()
{
    // Asked before Qt's own factory, which was installed first; installing
    // it again changes nothing.
    QAccessible::installFactory(factory);
    if (qtNeeds::focusBeforeCaret)
        FocusFirst::instance();
    QAccessible::installUpdateHandler(ordered);
}

QAccessible::UpdateHandler setAccessibilityOutput(QAccessible::UpdateHandler handler)
{
    return std::exchange(output, handler);
}

void announceCurrentItem(QComboBox *list)
{
    // With the list closed, Qt tells of a new entry by no event that Orca
    // speaks; Orca speaks an entry the focus moves to. (Qt 6.4 and 6.8.)
    const int index = list->currentIndex();
    if (index < 0 || !list->hasFocus() || list->view()->isVisible() || !QAccessible::isActive())
        return;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list->view());
    QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
    QAccessibleInterface *entry = table ? table->cellAt(index, list->modelColumn()) : nullptr;
    if (!entry)
        return;
    QAccessibleEvent event(entry, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void announceCellText(QTableWidget *table, int row, int column)
{
    // Qt 6.4 tells of a rewritten cell by no event, Qt 6.8 by the table's
    // "visible data changed" alone, which leaves Orca 48 with the old name.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(table);
    QAccessibleTableInterface *cells = grid ? grid->tableInterface() : nullptr;
    QAccessibleInterface *cell = cells ? cells->cellAt(row, column) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(cell, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void announce(QWidget *from, const QString &text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent event(from, text);
    QAccessible::updateAccessibility(&event);
#else
    Q_UNUSED(from);
    Q_UNUSED(text);
#endif
}

QuietEntries::QuietEntries(QComboBox *list) : previous_(quietList)
{
    quietList = list;
}

QuietEntries::~QuietEntries()
{
    quietList = previous_;
}
