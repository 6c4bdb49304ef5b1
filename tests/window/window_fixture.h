#pragma once
// A window whose boxes are recorded instead of shown, and helpers that work
// it as a user would: typing into its fields and clicking its buttons.

#include "close_boxes.h"
#include "controls.h"
#include "window/Unit2.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHash>
#include <QDir>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
// In a failure's message.
inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

// The override cursor on top as a box opens, or noOverride.
constexpr int noOverride = -1;
inline int overrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : noOverride;
}

// The override cursor under the one on top, or noOverride: Qt shows only
// the top of its stack, so the top is taken off for the look and put back.
inline int shapeUnderTop()
{
    const QCursor *top = QGuiApplication::overrideCursor();
    if (!top)
        return noOverride;
    const QCursor kept = *top;
    QGuiApplication::restoreOverrideCursor();
    const int under = overrideShape();
    QGuiApplication::setOverrideCursor(kept);
    return under;
}

class RecordingDialogs : public Dialogs {
public:
    void message(const QString &text) override
    {
        messages << text;
        note();
    }
    void error(const QString &text) override
    {
        errors << text;
        note();
    }
    void forget()
    {
        messages.clear();
        errors.clear();
        cursors.clear();
        cursorsUnder.clear();
    }
    QStringList messages;
    QStringList errors;
    QList<int> cursors;       // one for each box, in the order they opened
    QList<int> cursorsUnder;  // the cursor the box's own lies over, for each box

private:
    void note()
    {
        cursors << overrideShape();
        cursorsUnder << shapeUnderTop();
    }
};

struct Person {
    QString famil, name, sign, year, month, day;
};

// How long a window may take to be shown or to become active: well above
// what it takes on one busy core.
constexpr int windowWaitMs = 20000;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window opens f1.txt and f2.txt where it starts: give every test
        // its own folder holding both, empty unless the test says otherwise.
        ASSERT_TRUE(workDir.isValid());
        previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(workDir.path()));
        prepareFiles();
        reopen();
    }

    // Key clicks for any text: QTest maps only ASCII characters to keys.
    static void keyClicks(QWidget *widget, const QString &text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(widget, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    // Replaces the field's text by typed keys.
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        keyClicks(field, text);
    }
    // Types into the year field from its first position.
    void typeYear(const QString &digits, int position = 0)
    {
        form->Edit4->setFocus();
        form->Edit4->clear();
        form->Edit4->setCursorPosition(position);
        QTest::keyClicks(form->Edit4, digits);
    }
    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(previousDir);
    }

    // Called before the window is made; a test overrides it for other files.
    virtual void prepareFiles()
    {
        writeFile("f1.txt", {});
        writeFile("f2.txt", {});
    }
    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString &name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void press(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Every push button of the window, found in it rather than listed here:
    // a button added to the form is among them. Not the spin arrows (tool
    // buttons), nor the buttons of a box it shows.
    QList<QAbstractButton *> formButtons() const
    {
        QList<QAbstractButton *> found;
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
            if (qobject_cast<QPushButton *>(button) && button->window() == form.get())
                found << button;
        }
        return found;
    }
    static std::string nameOf(const QObject *object) { return object->objectName().toStdString(); }

    // The object of a row of the controls' table: the window, a control
    // of it, or one of a spin control's arrows ("UpDown1 up").
    QObject *control(const FormControl &c) const
    {
        if (c.name == form->objectName())
            return form.get();
        const QStringList parts = c.name.split(u' ');
        auto *found = form->findChild<QWidget *>(parts[0]);
        if (parts.size() == 1 || !found)
            return found;
        auto *arrows = qobject_cast<UpDown *>(found);
        if (!arrows)
            return nullptr;
        return parts[1] == u"up" ? static_cast<QObject *>(arrows->upButton())
             : parts[1] == u"down" ? static_cast<QObject *>(arrows->downButton()) : nullptr;
    }

    // The window closed and started again on the files as they are.
    void reopen()
    {
        form.reset();
        boxes.forget();
        form = std::make_unique<TForm2>(&boxes);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), windowWaitMs))
            << "waited " << windowWaitMs / 1000 << " s for the window to be shown";
    }

    void apply(const QString &size)
    {
        type(form->edit6, size);
        press(form->Button1);
    }
    void enter(const Person &p)
    {
        type(form->edit1, p.famil);
        type(form->Edit2, p.name);
        form->Edit3->setText(p.sign);
        typeYear(p.year);
        type(form->Edit5, p.month);
        type(form->Edit9, p.day);
    }
    void add(const Person &p)
    {
        enter(p);
        press(form->Button2);
    }

    // A full table of three, the first two shown, a fourth person in the
    // inputs and a month to find: whatever action runs changes something.
    void fillForEveryAction()
    {
        apply("3");
        add({"Петров", "Пётр", "Рыбы", "1990", "2", "20"});
        add({"Иванов", "Иван", "Овен", "1985", "3", "21"});
        press(form->Button4);
        add({"Сидоров", "Сидор", "Лев", "1970", "8", "1"});
        enter({"Кузнецова", "Мария", "Дева", "1995", "9", "5"});
        type(form->Edit7, "3");
    }

    QStringList row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << form->StringGrid1->cell(c, r);
        return cells;
    }
    static QStringList shown(const Person &p)
    {
        return {p.famil, p.name, p.sign, p.year, p.month, p.day};
    }
    static QStringList blankRow(const QString &cell) { return QStringList(6, cell); }

    QTemporaryDir workDir;
    QString previousDir;
    RecordingDialogs boxes;
    std::unique_ptr<TForm2> form;
};

// The sign list's value where a screen reader reads it: the list's text
// where Qt has no attributes for it (before 6.8), else its "valuetext"
// object attribute, which Orca 48 reads before anything else.
inline QString signValueRead(QAccessibleInterface *list)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAttributesInterface *attributes = list->attributesInterface();
    if (!attributes)
        return QStringLiteral("(no attributes)");
    const auto custom = attributes->attributeValue(QAccessible::Attribute::Custom).value<QHash<QString, QString>>();
    return custom.value(QStringLiteral("valuetext"), QStringLiteral("(no valuetext)"));
#else
    QAccessibleTextInterface *text = list->textInterface();
    return text ? text->text(0, -1) : QStringLiteral("(no text)");
#endif
}

inline const QString noBaza = QStringLiteral("База данных не создана");
inline const QString notDefined = QStringLiteral("Не определено");
inline const QStringList defaultRow{notDefined, notDefined, notDefined, "0", "0", "0"};
