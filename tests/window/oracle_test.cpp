// Random sessions of keys and clicks, and after every step what assistive
// technology is told set against what the window shows: the focus, the
// focused control's name, role, value and text, the Focus and caret events
// of the step, and an event for every shown value that changed. No walk is
// written down: the steps come from a seed, and a mismatch is shrunk to the
// shortest steps that still show it, replayed on a fresh window each time.
//
// The events are taken from the accessibility layer's output and the state
// read through Qt's interfaces, as the AT-SPI bridge reads them; no screen
// reader. It runs on Xvfb with an AT-SPI bus (the test window_oracle,
// through tests/scripts/spoken.sh): the offscreen platform has no
// accessibility at all.
//
// ZODIAC_ORACLE_SEED     the first session's seed (each next one + 1)
// ZODIAC_ORACLE_STEPS    steps in all (sessions of sessionSteps each)
// ZODIAC_ORACLE_SECONDS  instead: fresh seeds, from the clock, for so long
// ZODIAC_ORACLE_ALL=1    the faults being mended (knownFaults) fail too

#include "window/accessible/accessibility.h"
#include "window/qtneeds.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMultiHash>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// An accessible object: a widget's own, or an item of a view (a cell, a
// list entry) by its index among the view's children.
struct Place {
    QPointer<QObject> object;
    int child = -1;
    bool operator==(const Place &o) const { return object == o.object && child == o.child; }
    bool operator!=(const Place &o) const { return !(*this == o); }
};

Place placeOf(QAccessibleInterface *iface)
{
    if (!iface || !iface->isValid())
        return {};
    if (QObject *own = iface->object())
        return {own};
    QAccessibleInterface *parent = iface->parent();
    if (!parent)
        return {};
    return {parent->object(), parent->indexOfChild(iface)};
}

struct Told {
    QAccessible::Event type = QAccessible::InvalidEvent;
    Place place;
    QString who;    // as a mismatch names it
    QString name;   // the object's name as the event went out
    QVariant value; // a value change's
    bool focusedNow = false;  // a state change to focused
    QPointer<QWidget> focus;  // where the focus was as it went out
};

std::vector<Told> told;
// Set by the test: names the objects of the window it drives.
std::function<QString(QAccessibleInterface *)> describe;

bool isFocusEvent(const Told &t)
{
    return t.type == QAccessible::Focus || t.focusedNow;
}

bool isCaretEvent(const Told &t)
{
    return t.type == QAccessible::TextCaretMoved || t.type == QAccessible::TextSelectionChanged;
}

// Off while a window is made or goes: only a whole window is asked.
bool recording = false;

void record(QAccessibleEvent *event)
{
    if (!recording)
        return;
    QAccessibleInterface *iface = event->accessibleInterface();
    Told t;
    t.type = event->type();
    t.place = placeOf(iface);
    t.who = describe && iface ? describe(iface) : QStringLiteral("?");
    t.name = iface ? iface->text(QAccessible::Name) : QString();
    if (event->type() == QAccessible::ValueChanged)
        t.value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
    if (event->type() == QAccessible::StateChanged) {
        t.focusedNow = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().focused && iface
                       && iface->state().focused;
    }
    t.focus = QApplication::focusWidget();
    told.push_back(t);
}

// What a mismatch is, for matching it again while shrinking and against
// the faults being mended: its check and the object it is about.
struct Mismatch {
    std::string check;   // one of the names below
    std::string object;  // the control's name, "Edit3 entry" for an entry
    std::string detail;
    std::string step;    // the step that showed it, as drawn from the seed
    std::string key() const { return check + ' ' + object; }
};

// The checks, by name.
const char *const focusCount = "focus-reported";     // focused state: one object, the one Qt gives the focus to
const char *const focusShown = "focus-shows";        // its name, role and text are the control's
const char *const valueShown = "value-shows";        // a field's value and text are what it shows
const char *const focusTold = "focus-told";          // each Focus event for where the focus went or passed
const char *const newFocusLast = "new-focus-told";   // a new focus told last
const char *const caretAway = "caret-without-focus"; // no caret event of a control without the focus
const char *const caretFirst = "caret-before-focus";  // the control taking the focus tells it before its caret
const char *const changeTold = "change-told";        // a shown value that changed was told by its object

// Mismatches known: those told otherwise on purpose, each with its reason,
// and the faults not mended yet. A mismatch that matches one is printed, not
// failed; any other fails. ZODIAC_ORACLE_ALL=1 fails the faults too.
struct KnownFault {
    const char *check;
    const char *object;  // "" for any
    const char *detail;  // how the mismatch's detail ends; "" for any
    const char *step;    // how the step that showed it begins; "" for any
    const char *what;
    // Told otherwise on purpose, as a screen reader needs it: never failed.
    bool onPurpose = false;
};
const KnownFault knownFaults[] = {
    // the sign list: told otherwise on purpose
    {qtNeeds::signByEntryFocus ? focusTold : "", "Edit3 entry", "", "",
     "a key's new sign in the closed list told as a focus on its entry: the one way Orca 43 speaks it (Qt 6.4)", true},
    {changeTold, "Edit3", "", "click Button", "a sign set or cleared by an action told by no event", true},
    {changeTold, "Edit3", "", "Space", "a sign set or cleared by an action told by no event", true},
    {changeTold, "Edit3", "", "Enter", "a sign set or cleared by an action told by no event", true},
    {changeTold, "Edit3", "", "wheel", "a sign changed by the wheel over the list without the focus told by no event",
     true},
    // the sign list: not mended yet
    {changeTold, "Edit3", "", "Alt+", "the highlighted sign chosen as a key closes the open list, told by nothing (Qt 6.8)"},
    {changeTold, "Edit3", "", "F4", "the highlighted sign chosen as a key closes the open list, told by nothing (Qt 6.8)"},
    {newFocusLast, "Edit3 entry", "told last: Edit3 list", "", "the opened list tells the list last, not its entry"},
    {focusCount, "Edit3 entry", "", "",
     "the open list's entry reports the focus after a click on another control: the test's events reach the window "
     "past the open list, whose popup closes only after"},
};

const KnownFault *known(const Mismatch &m)
{
    const bool all = qEnvironmentVariableIntValue("ZODIAC_ORACLE_ALL");
    const auto endsWith = [](const std::string &s, const std::string &end) {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    for (const KnownFault &k : knownFaults) {
        if ((!all || k.onPurpose) && m.check == k.check && (!*k.object || m.object == k.object) && endsWith(m.detail, k.detail)
            && m.step.rfind(k.step, 0) == 0)
            return &k;
    }
    return nullptr;
}

enum class Act { Tab, Backtab, Key, Type, ClickControl, ClickButton, ClickArrow, ClickCell, Wheel, ClickEntry };

struct Step {
    Act act;
    int a, b;
};

struct KeyPress {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char *text;
    const char *said;
};
const KeyPress keys[] = {
    {Qt::Key_Up, Qt::NoModifier, "", "Up"},
    {Qt::Key_Down, Qt::NoModifier, "", "Down"},
    {Qt::Key_PageUp, Qt::NoModifier, "", "PageUp"},
    {Qt::Key_PageDown, Qt::NoModifier, "", "PageDown"},
    {Qt::Key_Home, Qt::NoModifier, "", "Home"},
    {Qt::Key_End, Qt::NoModifier, "", "End"},
    {Qt::Key_Left, Qt::NoModifier, "", "Left"},
    {Qt::Key_Right, Qt::NoModifier, "", "Right"},
    {Qt::Key_Space, Qt::NoModifier, " ", "Space"},
    {Qt::Key_Return, Qt::NoModifier, "\r", "Enter"},
    {Qt::Key_Escape, Qt::NoModifier, "", "Escape"},
    {Qt::Key_Down, Qt::AltModifier, "", "Alt+Down"},
    {Qt::Key_Up, Qt::AltModifier, "", "Alt+Up"},
    {Qt::Key_F4, Qt::NoModifier, "", "F4"},
    {Qt::Key_Backspace, Qt::NoModifier, "", "Backspace"},
    {Qt::Key_Delete, Qt::NoModifier, "", "Delete"},
    {Qt::Key_A, Qt::ControlModifier, "", "Ctrl+A"},
    {Qt::Key_unknown, Qt::NoModifier, "Р", "the letter Р"},
    {Qt::Key_unknown, Qt::NoModifier, "В", "the letter В"},
};

const char *const texts[] = {
    "Иванов", "Салтыков-Щедрин", "40", "7", "12", "0", "", "1985", "Рак", "abc",
    "Ааааааааааааааааааааааааааааааааааааааааа",  // longer than the field
};

std::string text(const QString &s)
{
    return s.toStdString();
}

}  // namespace

class OracleTest : public WindowTest {
protected:
    // The sample files: Load and Create typed file have people to work on.
    void prepareFiles() override
    {
        for (const char *name : {"f1.txt", "f2.txt"}) {
            QFile::remove(name);
            QFile sample(QStringLiteral(ZODIAC_SAMPLES_DIR "/") + name);
            ASSERT_TRUE(sample.open(QIODevice::ReadOnly)) << name;
            writeFile(name, sample.readAll());
        }
    }

    void SetUp() override
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "no accessibility on the offscreen platform; "
                            "the test window_oracle runs this under Xvfb with an AT-SPI bus (tests/scripts/spoken.sh)";
        // The bridge comes on once it has reached the AT-SPI bus.
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000))
            << "waited 20 s for assistive technology to come on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON and an AT-SPI bus)";
        describe = [this](QAccessibleInterface *iface) { return who(iface); };
        previousOutput = setAccessibilityOutput(record);
        WindowTest::SetUp();
        ready();
    }
    void TearDown() override
    {
        recording = false;
        if (form)
            setAccessibilityOutput(previousOutput);
        describe = nullptr;
        WindowTest::TearDown();
    }

    // A fresh window on fresh files.
    void restart()
    {
        recording = false;
        form.reset();
        prepareFiles();
        reopen();
        ready();
    }
    // The window active, as a user's is, and the focus it reaches watched.
    void ready()
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << "waited for the window to become active";
        watchFocus();
        told.clear();
        recording = true;
    }
    void watchFocus()
    {
        QObject::connect(qApp, &QApplication::focusChanged, form.get(), [this](QWidget *, QWidget *now) {
            if (now)
                passed.insert(now);
        });
    }

    // The objects by the form's names.
    QString who(QAccessibleInterface *iface) const
    {
        if (!iface || !iface->isValid())
            return QStringLiteral("(gone)");
        if (QObject *own = iface->object()) {
            if (own == form->Edit3->view())
                return QStringLiteral("Edit3 list");
            if (auto *spin = qobject_cast<UpDown *>(own->parent()))
                return spin->objectName() + (own == spin->upButton() ? QStringLiteral(" up") : QStringLiteral(" down"));
            return own->objectName().isEmpty() ? QString::fromLatin1(own->metaObject()->className())
                                               : own->objectName();
        }
        QAccessibleInterface *parent = iface->parent();
        if (parent && parent->object() == form->Edit3->view())
            return QStringLiteral("Edit3 entry");
        if (parent && parent->object() == form->StringGrid1) {
            if (iface->tableCellInterface())
                return QStringLiteral("StringGrid1 cell");
            return QStringLiteral("StringGrid1 header");
        }
        return QStringLiteral("(item)");
    }
    // With a cell's place, for a mismatch's detail.
    QString where(QAccessibleInterface *iface) const
    {
        QString s = who(iface);
        if (iface && iface->isValid()) {
            if (QAccessibleTableCellInterface *cell = iface->tableCellInterface())
                s += QStringLiteral(" (%1, %2)").arg(cell->rowIndex()).arg(cell->columnIndex());
            if (!iface->object())
                s += QStringLiteral(" «%1»").arg(iface->text(QAccessible::Name));
        }
        return s;
    }

    // ---- the steps

    static std::vector<Step> session(std::uint64_t seed, int steps)
    {
        std::mt19937_64 random(seed);
        // Weighted: keys and Tab most, as a keyboard user works.
        const std::pair<Act, int> weights[] = {
            {Act::Tab, 12},        {Act::Backtab, 8},     {Act::Key, 22},   {Act::Type, 10},
            {Act::ClickControl, 8}, {Act::ClickButton, 14}, {Act::ClickArrow, 6}, {Act::ClickCell, 5},
            {Act::Wheel, 5},       {Act::ClickEntry, 4},
        };
        int total = 0;
        for (const auto &w : weights)
            total += w.second;
        std::vector<Step> out;
        for (int i = 0; i < steps; ++i) {
            int pick = int(random() % std::uint64_t(total));
            Act act = Act::Tab;
            for (const auto &w : weights) {
                if (pick < w.second) {
                    act = w.first;
                    break;
                }
                pick -= w.second;
            }
            out.push_back({act, int(random() % 1000), int(random() % 1000)});
        }
        return out;
    }

    QWidget *keyTarget() const
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }

    QList<QLineEdit *> fields() const
    {
        return {form->edit1, form->Edit2, form->Edit4, form->Edit5, form->Edit9, form->edit6, form->Edit7};
    }
    QList<UpDown *> spins() const { return {form->UpDown1, form->UpDown3, form->UpDown2}; }

    QString said(const Step &s) const
    {
        switch (s.act) {
        case Act::Tab:
            return QStringLiteral("Tab");
        case Act::Backtab:
            return QStringLiteral("Shift+Tab");
        case Act::Key:
            return QString::fromUtf8(keys[s.a % std::size(keys)].said);
        case Act::Type:
            return QStringLiteral("type \"%1\"").arg(QString::fromUtf8(texts[s.a % std::size(texts)]));
        case Act::ClickControl: {
            const QList<QWidget *> c = clickable();
            return QStringLiteral("click %1").arg(c[s.a % c.size()]->objectName());
        }
        case Act::ClickButton: {
            const QList<QAbstractButton *> b = formButtons();
            QAbstractButton *button = b[s.a % b.size()];
            return QStringLiteral("click %1 \"%2\"").arg(button->objectName(), button->text());
        }
        case Act::ClickArrow:
            return QStringLiteral("click %1 %2").arg(spins()[s.a % 3]->objectName(), s.b % 2 ? "down" : "up");
        case Act::ClickCell:
            return QStringLiteral("click a cell");
        case Act::Wheel:
            return QStringLiteral("wheel %1 over %2").arg(s.b % 2 ? "down" : "up", s.a % 2 ? "the sign list" : "the focus");
        case Act::ClickEntry:
            return QStringLiteral("click entry %1 of the open list, or the closed list").arg(s.a % 12);
        }
        return {};
    }

    QList<QWidget *> clickable() const
    {
        QList<QWidget *> c;
        for (QLineEdit *f : fields())
            c << f;
        c << form->Edit3 << form->StringGrid1;
        return c;
    }

    // Does the step; doneAs says what it did, where.
    void perform(const Step &s)
    {
        QWidget *target = keyTarget();
        doneAs = said(s);
        if (target && (s.act == Act::Tab || s.act == Act::Backtab || s.act == Act::Key || s.act == Act::Type))
            doneAs += QStringLiteral(" in ") + who(QAccessible::queryAccessibleInterface(target));
        switch (s.act) {
        case Act::Tab:
            if (target)
                QTest::keyClick(target, Qt::Key_Tab);
            break;
        case Act::Backtab:
            if (target)
                QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Act::Key: {
            const KeyPress &k = keys[s.a % std::size(keys)];
            if (target)
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key(k.key), QString::fromUtf8(k.text), k.modifiers);
            break;
        }
        case Act::Type: {
            const QString t = QString::fromUtf8(texts[s.a % std::size(texts)]);
            if (auto *field = qobject_cast<QLineEdit *>(target)) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_Backspace);
            }
            if (target)
                keyClicks(target, t);
            break;
        }
        case Act::ClickControl: {
            const QList<QWidget *> c = clickable();
            QWidget *w = c[s.a % c.size()];
            if (w == form->StringGrid1)
                w = form->StringGrid1->viewport();
            const QPoint at(1 + s.b % std::max(1, w->width() - 2), w->height() / 2);
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
            break;
        }
        case Act::ClickButton: {
            const QList<QAbstractButton *> b = formButtons();
            press(b[s.a % b.size()]);
            break;
        }
        case Act::ClickArrow: {
            UpDown *spin = spins()[s.a % 3];
            QTest::mouseClick(s.b % 2 ? spin->downButton() : spin->upButton(), Qt::LeftButton);
            break;
        }
        case Act::ClickCell: {
            QTableWidget *grid = form->StringGrid1;
            const QRect cell = grid->visualRect(grid->model()->index(s.a % grid->rowCount(), s.b % 6));
            const QPoint at = grid->viewport()->rect().contains(cell.center()) ? cell.center()
                                                                                : grid->viewport()->rect().center();
            const QModelIndex hit = grid->indexAt(at);
            doneAs = QStringLiteral("click cell row %1 column %2").arg(hit.row()).arg(hit.column());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            break;
        }
        case Act::Wheel: {
            QWidget *over = s.a % 2 ? static_cast<QWidget *>(form->Edit3) : target;
            if (!over)
                break;
            if (auto *view = qobject_cast<QAbstractItemView *>(over))
                over = view->viewport();
            const QPointF at = QPointF(over->rect().center());
            QWheelEvent turn(at, over->mapToGlobal(at), {}, QPoint(0, s.b % 2 ? -120 : 120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &turn);
            break;
        }
        case Act::ClickEntry: {
            QAbstractItemView *view = form->Edit3->view();
            if (!view->isVisible()) {
                doneAs = QStringLiteral("click Edit3 (it opens)");
                QTest::mouseClick(form->Edit3, Qt::LeftButton);
                break;
            }
            const QModelIndex entry = view->model()->index(s.a % 12, form->Edit3->modelColumn());
            doneAs = QStringLiteral("click «%1» in the open list").arg(entry.data().toString());
            view->scrollTo(entry);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(entry).center());
            break;
        }
        }
        // What Qt leaves for the next turn: a held caret event, a popup's close.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // ---- what the window shows

    // Every value a user sees, by a name for it.
    std::map<QString, QString> shownValues() const
    {
        std::map<QString, QString> v;
        for (QLineEdit *f : fields())
            v[f->objectName()] = f->text();
        v[QStringLiteral("Edit3")] = form->Edit3->text();
        QTableWidget *grid = form->StringGrid1;
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QTableWidgetItem *it = grid->item(r, c);
                v[QStringLiteral("cell %1 %2").arg(r).arg(c)] = it ? it->text() : QString();
            }
        }
        return v;
    }

    // Whether the event tells the value of that name, now shown: an event
    // of its control; for the sign, one of the list or the focus on its
    // entry of that sign (a selection in a closed list is not read out).
    bool tells(const Told &t, const QString &value, const QString &shown) const
    {
        if (value.startsWith(u"cell ")) {
            const QStringList rc = value.split(u' ');
            QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(form->StringGrid1);
            return t.place == placeOf(grid->tableInterface()->cellAt(rc[1].toInt(), rc[2].toInt()));
        }
        if (value == u"Edit3" && t.place.object == form->Edit3->view())
            return isFocusEvent(t) && t.name == shown;
        return t.place == Place{form->findChild<QWidget *>(value)};
    }

    // Whether the value told agrees with the text shown: a number with the
    // number written, a text with the text; none told is no disagreement.
    static bool agrees(const QVariant &value, const QString &shown)
    {
        if (!value.isValid())
            return true;
        if (value.typeId() == QMetaType::QString)
            return value.toString() == shown;
        bool ok = false;
        const int number = shown.trimmed().toInt(&ok);
        return ok && value.toInt() == number;
    }

    // The accessible object that should report the focus: the focus
    // widget's, or its current item where it is a view (the grid's cell,
    // the open list's entry).
    QAccessibleInterface *focusObject(QWidget *focus) const
    {
        QAccessibleInterface *iface = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
        auto *view = qobject_cast<QAbstractItemView *>(focus);
        if (!iface || !view || !view->currentIndex().isValid() || !iface->tableInterface())
            return iface;
        QAccessibleInterface *cell = iface->tableInterface()->cellAt(view->currentIndex().row(),
                                                                     view->currentIndex().column());
        return cell ? cell : iface;
    }

    static void focusedIn(QAccessibleInterface *iface, int depth, std::vector<QAccessibleInterface *> &out)
    {
        if (!iface || !iface->isValid() || depth > 32)
            return;
        if (iface->state().focused)
            out.push_back(iface);
        for (int i = 0, n = iface->childCount(); i < n; ++i)
            focusedIn(iface->child(i), depth + 1, out);
    }

    // Every disagreement after a step, the events of the step in told.
    std::vector<Mismatch> check(QWidget *focusBefore, const Place &placeBefore, const std::map<QString, QString> &before)
    {
        std::vector<Mismatch> found;
        const auto mismatch = [&](const char *what, const QString &object, const QString &detail) {
            found.push_back({what, text(object), text(detail), {}});
        };
        QWidget *focus = QApplication::focusWidget();
        QAccessibleInterface *expected = focusObject(focus);
        const Place focusPlace = placeOf(expected);
        const Place focusWidgetPlace{focus};

        // One object reports the focus (with the view holding it, where the
        // focus is on an item), and it is where Qt has the focus.
        std::vector<QAccessibleInterface *> focused;
        focusedIn(QAccessible::queryAccessibleInterface(form.get()), 0, focused);
        bool expectedFocused = false;
        for (QAccessibleInterface *f : focused) {
            const Place p = placeOf(f);
            if (p == focusPlace)
                expectedFocused = true;
            else if (p != focusWidgetPlace)
                mismatch(focusCount, who(f), where(f) + " reports the focus, which is on " + where(expected));
        }
        if (!expected)
            mismatch(focusCount, "(none)", "no control has the focus");
        else if (!expectedFocused)
            mismatch(focusCount, who(expected), where(expected) + " has the focus and does not report it");

        // The focused object tells what its control shows.
        if (expected)
            checkFocusObject(expected, focus, mismatch);
        // Every field's value and text are what it shows.
        for (QLineEdit *f : fields()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(f);
            const QString shown = f->text();
            const QString asText = iface->textInterface() ? iface->textInterface()->text(0, -1) : QString();
            if (asText != shown)
                mismatch(valueShown, f->objectName(), "text told \"" + asText + "\", shown \"" + shown + '"');
            if (QAccessibleValueInterface *value = iface->valueInterface()) {
                const QVariant v = value->currentValue();
                if (!agrees(v, shown))
                    mismatch(valueShown, f->objectName(),
                             "value told " + v.toString() + ", shown \"" + shown + '"');
            }
        }

        // Focus events: for where the focus is or went on the way; the
        // last, where it moved, for where it is now.
        int lastFocus = -1;
        for (int i = 0; i < int(told.size()); ++i) {
            const Told &t = told[i];
            if (!isFocusEvent(t))
                continue;
            lastFocus = i;
            // An item's: its view must have had the focus.
            auto *widget = qobject_cast<QWidget *>(t.place.object.data());
            if (!widget || (widget != focus && !passed.count(widget)))
                mismatch(focusTold, t.who, "Focus told for " + t.who + " «" + t.name + "», which never had the focus (on "
                                               + where(expected) + ")");
        }
        // Where the focus moved, to a control or within it to an item, it
        // is told last there.
        if ((focus != focusBefore || focusPlace != placeBefore) && expected) {
            const bool toldLast = lastFocus >= 0 && told[lastFocus].place == focusPlace;
            if (!toldLast)
                mismatch(newFocusLast, who(expected),
                         "the focus moved to " + where(expected) + ", told last: "
                             + (lastFocus >= 0 ? told[lastFocus].who : QStringLiteral("nothing")));
        }
        // The control taking the focus tells it before any caret event of
        // its own: Orca 43 takes the focus silently on a caret event. (Its
        // selection before is spoken well.)
        if (focus != focusBefore && lastFocus >= 0) {
            for (int i = 0; i < lastFocus; ++i) {
                if (told[i].type == QAccessible::TextCaretMoved && told[i].place == focusWidgetPlace) {
                    mismatch(caretFirst, who(expected), "a caret event of " + told[i].who + " before its Focus event");
                    break;
                }
            }
        }
        // No caret or selection event of a control without the focus as it
        // is told: a screen reader takes it for the focus moving there (Orca
        // 48 does, even for a field the focus has just left).
        for (const Told &t : told) {
            auto *widget = qobject_cast<QWidget *>(t.place.object.data());
            if (isCaretEvent(t) && widget && widget != t.focus)
                mismatch(caretAway, t.who,
                         "a caret event of " + t.who + " told while the focus was on "
                             + (t.focus ? t.focus->objectName() : QStringLiteral("nothing")));
        }

        // Each changed value told by an event of its object, the last
        // telling what is shown.
        const std::map<QString, QString> now = shownValues();
        for (const auto &[name, shown] : now) {
            const auto old = before.find(name);
            if (old != before.end() && old->second == shown)
                continue;
            const Told *last = nullptr;
            for (const Told &t : told) {
                if (!isCaretEvent(t) && tells(t, name, shown))
                    last = &t;
            }
            if (!last) {
                mismatch(changeTold, name, name + " changed to \"" + shown + "\", told by no event of it");
                continue;
            }
            if (last->type == QAccessible::ValueChanged && !agrees(last->value, shown))
                mismatch(changeTold, name, name + " told as " + last->value.toString() + ", shown \"" + shown + '"');
            if (last->type == QAccessible::NameChanged && last->place.child >= 0 && last->name != shown)
                mismatch(changeTold, name, name + " told as \"" + last->name + "\", shown \"" + shown + '"');
        }
        return found;
    }

    // The Qt roles that AT-SPI tells by the controls' table's role names.
    static const QMultiHash<QString, QAccessible::Role> &roles()
    {
        static const QMultiHash<QString, QAccessible::Role> byName{
            {"text", QAccessible::EditableText},  {"spin-button", QAccessible::SpinBox},
            {"push-button", QAccessible::Button}, {"combo-box", QAccessible::ComboBox},
            {"table", QAccessible::Table},        {"frame", QAccessible::Window},
        };
        return byName;
    }

    template <typename Mismatched>
    void checkFocusObject(QAccessibleInterface *iface, QWidget *focus, const Mismatched &mismatch)
    {
        const QString name = iface->text(QAccessible::Name);
        if (iface->object()) {
            // A control of the window: as the controls' table has it.
            for (const FormControl &c : formControls()) {
                if (control(c) != focus)
                    continue;
                if (name != c.accessibleName)
                    mismatch(focusShown, c.name, "named \"" + name + "\", not \"" + c.accessibleName + '"');
                if (!roles().contains(c.role, iface->role()))
                    mismatch(focusShown, c.name, "its role " + QString::number(iface->role()) + ", not " + c.role);
            }
            if (focus == form->Edit3) {
                const QString sign = form->Edit3->text();
                if (iface->text(QAccessible::Value) != sign || signValueRead(iface) != sign)
                    mismatch(focusShown, "Edit3",
                             "the sign told \"" + iface->text(QAccessible::Value) + "\" / \"" + signValueRead(iface)
                                 + "\", shown \"" + sign + '"');
            }
            if (auto *field = qobject_cast<QLineEdit *>(focus)) {
                if (iface->text(QAccessible::Value) != field->text())
                    mismatch(focusShown, field->objectName(),
                             "its value told \"" + iface->text(QAccessible::Value) + "\", shown \"" + field->text() + '"');
            }
            return;
        }
        // An item of the view with the focus.
        auto *view = qobject_cast<QAbstractItemView *>(focus);
        const QString shown = view ? view->model()->data(view->currentIndex()).toString() : QString();
        const QAccessible::Role role = view == form->StringGrid1 ? QAccessible::Cell : QAccessible::ListItem;
        if (iface->role() != role || name != shown)
            mismatch(focusShown, who(iface),
                     where(iface) + " told as \"" + name + "\", role " + QString::number(iface->role()) + ", shown \""
                         + shown + '"');
    }

    // Runs the steps on a fresh window; the first unknown mismatch (or the
    // one with the key given) and its step, checking after each.
    struct Found {
        int step = -1;
        Mismatch mismatch;
    };
    std::optional<Found> run(const std::vector<Step> &steps, const std::string &wanted,
                             const std::set<std::string> &reported = {},
                             std::map<std::string, std::set<const KnownFault *>> *knownSeen = nullptr)
    {
        restart();
        lastRun.clear();
        if (HasFatalFailure())
            return std::nullopt;
        for (int i = 0; i < int(steps.size()); ++i) {
            const std::map<QString, QString> before = shownValues();
            QWidget *focusBefore = QApplication::focusWidget();
            const Place placeBefore = placeOf(focusObject(focusBefore));
            passed.clear();
            told.clear();
            perform(steps[i]);
            closeEveryBox();
            lastRun.push_back(doneAs);
            for (Mismatch &m : check(focusBefore, placeBefore, before)) {
                m.step = text(said(steps[i]));
                const KnownFault *k = known(m);
                // Shrinking keeps to a mismatch of the same key that is not known either.
                if (!k && (wanted.empty() ? !reported.count(m.key()) : m.key() == wanted))
                    return Found{i, m};
                if (k && knownSeen)
                    (*knownSeen)[m.key()].insert(k);
            }
        }
        return std::nullopt;
    }

    // The fewest steps found that still show the mismatch, each try
    // replayed on a fresh window: the shortest end of the steps that shows
    // it, then steps dropped from that in halves, quarters, down to one at
    // a time.
    std::vector<Step> shrink(std::vector<Step> steps, const std::string &key)
    {
        QElapsedTimer spent;
        spent.start();
        const auto within = [&] { return spent.elapsed() < 60000; };
        for (std::size_t back = 1, previous = 1; back < steps.size() && within();) {
            const std::vector<Step> end(steps.end() - std::ptrdiff_t(back), steps.end());
            if (const auto again = run(end, key)) {
                steps.assign(end.begin(), end.begin() + again->step + 1);
                break;
            }
            back = std::exchange(previous, back) + back;  // 1, 2, 3, 5, 8, ...
        }
        for (std::size_t chunk = std::max<std::size_t>(1, steps.size() / 2);; chunk /= 2) {
            for (std::size_t at = 0; at < steps.size() && steps.size() > 1 && within();) {
                std::vector<Step> fewer(steps.begin(), steps.begin() + std::ptrdiff_t(at));
                fewer.insert(fewer.end(), steps.begin() + std::ptrdiff_t(std::min(steps.size(), at + chunk)),
                             steps.end());
                if (const auto again = run(fewer, key)) {
                    fewer.resize(std::size_t(again->step) + 1);
                    steps = fewer;
                } else {
                    at += chunk;
                }
            }
            if (chunk <= 1)
                break;
        }
        return steps;
    }

    // The steps of the last run, as done.
    std::string listing() const
    {
        std::ostringstream out;
        for (qsizetype i = 0; i < lastRun.size(); ++i)
            out << "  " << i + 1 << ". " << text(lastRun[i]) << '\n';
        return out.str();
    }

    // Steps written out, for the walks below.
    static Step key(const char *said)
    {
        for (std::size_t i = 0; i < std::size(keys); ++i) {
            if (std::string(keys[i].said) == said)
                return {Act::Key, int(i), 0};
        }
        ADD_FAILURE() << "no key " << said;
        return {Act::Key, 0, 0};
    }
    static Step typed(const char *what)
    {
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            if (std::string(texts[i]) == what)
                return {Act::Type, int(i), 0};
        }
        ADD_FAILURE() << "no text " << what;
        return {Act::Type, 0, 0};
    }
    Step click(QAbstractButton *button) const { return {Act::ClickButton, int(formButtons().indexOf(button)), 0}; }

    QAccessible::UpdateHandler previousOutput = nullptr;
    std::set<QWidget *> passed;  // every widget the focus reached in the step
    QString doneAs;
    QStringList lastRun;  // what each step of the last run did
};

constexpr int sessionSteps = 150;

TEST_F(OracleTest, WhatIsToldAgreesWithWhatIsShownAfterEveryStepOfRandomSessions)
{
    const std::uint64_t firstSeed = qEnvironmentVariableIsSet("ZODIAC_ORACLE_SEED")
                                        ? qEnvironmentVariable("ZODIAC_ORACLE_SEED").toULongLong()
                                        : 20270104;
    const int totalSteps = qEnvironmentVariableIsSet("ZODIAC_ORACLE_STEPS")
                               ? qEnvironmentVariableIntValue("ZODIAC_ORACLE_STEPS")
                               : 3000;
    const qint64 seconds = qEnvironmentVariableIntValue("ZODIAC_ORACLE_SECONDS");
    const bool fresh = seconds > 0;
    std::uint64_t seed = fresh ? std::uint64_t(QDateTime::currentMSecsSinceEpoch()) : firstSeed;
    QElapsedTimer clock;
    clock.start();
    std::map<std::string, std::set<const KnownFault *>> knownSeen;
    std::set<std::string> reported;  // each mismatch once, the first time seen
    int done = 0;
    while ((fresh ? clock.elapsed() < seconds * 1000 : done < totalSteps) && reported.size() < 40) {
        const std::vector<Step> steps = session(seed, sessionSteps);
        std::cout << "[oracle] seed " << seed << ", " << steps.size() << " steps" << std::endl;
        while (const auto found = run(steps, {}, reported, &knownSeen)) {
            const std::string key = found->mismatch.key();
            reported.insert(key);
            const std::vector<Step> upTo(steps.begin(), steps.begin() + found->step + 1);
            const std::vector<Step> shortest = shrink(upTo, key);
            const auto again = run(shortest, key);
            ADD_FAILURE() << "seed " << seed << ", step " << found->step + 1 << " (" << found->mismatch.step
                          << "): " << key << ": " << found->mismatch.detail << "\nshortest (" << shortest.size()
                          << " steps from a fresh window):\n"
                          << listing() << "  then: "
                          << (again ? again->mismatch.detail : std::string("(not shown again)"));
        }
        done += sessionSteps;
        ++seed;
    }
    const double rate = done * 1000.0 / std::max<qint64>(1, clock.elapsed());
    std::cout << "[oracle] " << done << " steps in " << clock.elapsed() << " ms (" << int(rate) << " a second)"
              << std::endl;
    std::set<const KnownFault *> seen;
    for (const auto &[key, faults] : knownSeen) {
        for (const KnownFault *fault : faults) {
            seen.insert(fault);
            std::cout << "[oracle] known, " << (fault->onPurpose ? "on purpose" : "not mended yet") << ": " << key << " (" << fault->what << ")" << std::endl;
        }
    }
    // A row no session met may be mended: its walk, or a longer run, tells.
    for (const KnownFault &k : knownFaults) {
        if (!seen.count(&k))
            std::cout << "[oracle] known but not met in this run: " << k.check << ' ' << k.object
                      << (*k.step ? std::string(" at \"") + k.step + "…\"" : std::string()) << " (" << k.what << ")"
                      << std::endl;
    }
}

// The walks in which users met the faults being mended, through the same
// checks. While a fault is listed in knownFaults its walk must still show
// it (else the row is stale: the fault is mended, take the row out); once
// it is out of the table, the walk must show no mismatch at all.
TEST_F(OracleTest, TheWalksOfTheFaultsBeingMendedShowThemWhileListedAndNothingElse)
{
    const Step tab{Act::Tab, 0, 0}, backtab{Act::Backtab, 0, 0};
    const struct {
        const char *what;
        std::vector<Step> steps;
        const char *shows;  // the mismatch the walk met on this Qt; nullptr: none
    } walks[] = {
        {"Load by Space with the focus on its button",
         {tab, tab, tab, tab, tab, tab, tab, tab, tab, key("Space")},
         nullptr},
        {"Clear inputs, then Shift+Tab back to the month", {click(form->Button7), backtab, backtab, backtab, backtab, backtab},
         "value-shows Edit5"},
        {"40 typed in the month", {tab, tab, tab, tab, tab, typed("40")}, "value-shows Edit5"},
        {"a cell clicked, then Tab away from the grid", {{Act::ClickCell, 2, 1}, tab}, nullptr},
        {"a cell clicked, Tab away, the same cell clicked again", {{Act::ClickCell, 2, 1}, tab, {Act::ClickCell, 2, 1}},
         nullptr},
        {"Shift+Tab from the surname round to the count, Up and Down",
         {backtab, key("Up"), key("Up"), key("Up"), key("Down"), key("Down"), key("Down")}, "caret-without-focus edit1"},
    };
    for (const auto &w : walks) {
        SCOPED_TRACE(w.what);
        std::map<std::string, std::set<const KnownFault *>> knownSeen;
        const auto found = run(w.steps, {}, {}, &knownSeen);
        EXPECT_FALSE(found) << "step " << (found ? found->step + 1 : 0) << ": "
                            << (found ? found->mismatch.key() + ": " + found->mismatch.detail : std::string())
                            << "\nthe walk up to it:\n"
                            << listing();
        if (!w.shows)
            continue;
        const std::string shows = w.shows;
        const bool listed = std::any_of(std::begin(knownFaults), std::end(knownFaults), [&](const KnownFault &k) {
            return shows.rfind(std::string(k.check) + ' ', 0) == 0
                   && (!*k.object || shows == std::string(k.check) + ' ' + k.object);
        });
        if (listed && !qEnvironmentVariableIntValue("ZODIAC_ORACLE_ALL")) {
            EXPECT_TRUE(knownSeen.count(shows))
                << "the walk no longer shows \"" << shows << "\": mended? then take its row out of knownFaults";
        }
    }
}
