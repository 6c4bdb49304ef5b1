// The window as laid out by its form: frame, controls, fonts, labels,
// tab order and the state at start.

#include "window_fixture.h"
#include "window/grouptitles.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <algorithm>

using FormTest = WindowTest;

// Checks the freshly opened window against the rows of formControls() and against fixed values for
// fonts, tab order, start contents and grid. The fixture's `form` is the shared state: a test
// reads its widgets directly or finds them by object name from a row. Overlap checking is split in
// two: shownArea() works out what a control covers in its parent's coordinates, and
// expectNoControlOverAnother() compares siblings with it, once under the current style and again
// after the form is reopened under each installed style. Loops that could pass by finding nothing
// are backed by counters or non-empty assertions in the layout tests.
TEST_F(FormTest, EveryControlHasItsKindParentPlaceAndSize)
{
    // findChild() searches descendants only, so the form's own class has to be compared outside
    // the loop.
    EXPECT_EQ(form->metaObject()->className(), formControl(form->objectName()).kind);
    int placed = 0;
    for (const FormControl &c : formControls()) {
        // Rows without a rectangle or without a parent have no geometry to compare with here, so
        // they do not count as placed.
        if (c.place.isNull() || c.parent.isEmpty())
            continue;
        ++placed;
        const auto *w = form->findChild<QWidget *>(c.name);
        // Has to be an assertion that ends the test, since the next lines dereference w.
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->metaObject()->className(), c.kind) << c.name;
        EXPECT_EQ(w->parentWidget()->objectName(), c.parent) << c.name;
        EXPECT_EQ(w->geometry(), c.place) << c.name;
        // isVisibleTo() asks whether the control would show once the form does, so the answer does
        // not depend on the form being on the screen.
        EXPECT_TRUE(w->isVisibleTo(form.get()) && w->isEnabled()) << c.name;
    }
    EXPECT_GT(placed, 0) << "the controls' table places nothing";
    // And the form has no control the table leaves out.
    for (const QWidget *w : form->findChildren<QWidget *>()) {
        // Leaves out widgets that live in a window of their own, unnamed ones, and those with the
        // "qt_" names Qt gives its internal parts.
        if (w->window() != form.get() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const auto &rows = formControls();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const FormControl &c) { return c.name == w->objectName(); }))
            << nameOf(w) << " is not in the controls' table";
    }
}

namespace {

// Where a control shows in its parent: its rectangle, except for a frame
// with no border and no background of its own (Panel2), which shows only
// the controls it holds.
QRegion shownArea(const QWidget *control)
{
    const auto *frame = qobject_cast<const QFrame *>(control);
    // The exact metaobject is compared because QLabel and other classes derive from QFrame and
    // pass the cast too; a borderless label must still count with its whole rectangle.
    if (!frame || frame->metaObject() != &QFrame::staticMetaObject || frame->frameShape() != QFrame::NoFrame
        || frame->autoFillBackground())
        return control->geometry();
    // Stays empty when the frame holds nothing visible, and an empty region overlaps nothing.
    QRegion area;
    for (const QWidget *inside : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A child's geometry is relative to the frame, so it is moved by the frame's position: a
        // child at 5,5 in a frame at 10,20 counts at 15,25. Nested frames add their own shift at
        // each level of the recursion.
        if (inside->isVisibleTo(frame))
            area += shownArea(inside).translated(frame->pos());
    }
    return area;
}

}  // namespace

// No control of the form lies over another beside it: each can be seen,
// pointed at and found by a screen reader's look at its place. Only
// siblings count: a group box holds its controls, and a spin arrow touches
// its field without covering it. The controls are the widgets the form
// names; a control's own parts (a grid's scroll bars, the arrows of a spin
// control) and the window's scroll bars over a form too large for the
// screen are not.
void expectNoControlOverAnother(const QWidget &form)
{
    const auto name = [](const QObject *o) { return o->objectName().toStdString(); };
    // The form goes in by hand, since findChildren() does not return the object it is called on.
    QList<const QWidget *> parents{&form};
    for (const QWidget *w : form.findChildren<QWidget *>())
        parents << w;
    int pairs = 0;
    for (const QWidget *parent : parents) {
        QList<const QWidget *> controls;
        // Direct children share one coordinate system, which is what makes their areas comparable
        // without mapping.
        for (const QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))
                && w->isVisibleTo(&form))
                controls << w;
        }
        for (qsizetype i = 0; i < controls.size(); ++i) {
            // Starting after i takes each pair once and never a control with itself: three
            // controls give three pairs.
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                ++pairs;
                // Controls that merely touch pass: one covering x 0 to 9 and a neighbour starting
                // at x 10 share no pixel.
                const QRegion both = shownArea(controls[i]).intersected(shownArea(controls[j]));
                EXPECT_TRUE(both.isEmpty())
                    << name(controls[i]) << " and " << name(controls[j]) << " in " << name(parent)
                    << " share " << both.boundingRect().width() << " x " << both.boundingRect().height()
                    << " at " << both.boundingRect().x() << "," << both.boundingRect().y();
            }
        }
    }
    EXPECT_GT(pairs, 0) << "no controls found side by side";
}

TEST_F(FormTest, NoControlLiesOverAnother)
{
    expectNoControlOverAnother(*form);
}

// Under every style the machine has (KDE's Breeze among them where it is
// installed: it draws a group's title inside the frame), no control in a
// group box covers the box's title, the box's controls lie within it, and
// still none lies over another.
TEST_F(FormTest, UnderEveryStyleNoGroupTitleIsCoveredAndNoControlLiesOverAnother)
{
    // The name is kept, not the pointer, because QApplication deletes the old style when another
    // is set. The guard then restores it even when an ASSERT leaves the test early.
    const QString before = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
    for (const QString &key : QStyleFactory::keys()) {
        // Also labels failures reported from inside expectNoControlOverAnother(), which does not
        // know the style.
        SCOPED_TRACE(key.toStdString());
        ASSERT_NE(QApplication::setStyle(key), nullptr);
        reopen();
        for (const QGroupBox *box : form->findChildren<QGroupBox *>()) {
            const QRect title = groupTitleRect(*box);
            // A null rectangle intersects nothing, so without this stop the cover check below
            // would pass for a title that was never found.
            ASSERT_FALSE(title.isEmpty()) << nameOf(box) << " has no title under " << key.toStdString();
            for (const QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!w->isVisibleTo(box))
                    continue;
                // Both rectangles are in the box's coordinates. bottom() is the last row inside: a
                // title at y 0 with height 14 ends at 13, so a control at y 14 is clear of it.
                EXPECT_FALSE(w->geometry().intersects(title))
                    << nameOf(w) << " at " << w->y() << ".." << w->geometry().bottom() << " covers the title of "
                    << nameOf(box) << " at " << title.y() << ".." << title.bottom();
                EXPECT_TRUE(box->rect().contains(w->geometry())) << nameOf(w) << " reaches out of " << nameOf(box);
            }
        }
        expectNoControlOverAnother(*form);
    }
}

TEST_F(FormTest, FrameCaptionsAndTexts)
{
    EXPECT_EQ(form->size(), formControl(form->objectName()).place.size());
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // Each control that shows a caption shows the table's; the window's is
    // its title.
    for (const FormControl &c : formControls()) {
        const QObject *o = control(c);
        ASSERT_NE(o, nullptr) << c.name;
        // Line edits have a "text" property as well, but theirs is content and not a caption, so
        // they fall through to nullptr and their row must have an empty caption.
        const char *property = o == form.get() ? "windowTitle"
                               : qobject_cast<const QGroupBox *>(o) ? "title"
                               : qobject_cast<const QLabel *>(o) || qobject_cast<const QAbstractButton *>(o) ? "text"
                                                                                                      : nullptr;
        if (property)
            EXPECT_EQ(o->property(property).toString(), c.caption) << c.name;
        else
            EXPECT_EQ(c.caption, "") << c.name << " shows no caption";
    }
}

TEST_F(FormTest, FontsAreTheFormsWithBoldHeadingsAndALargerInputArea)
{
    // font() returns the family asked for, whether or not it is installed; the family really used
    // is looked up through QFontInfo at the end.
    EXPECT_EQ(form->font().family(), "Tahoma");
    EXPECT_EQ(form->font().pointSize(), 8);
    EXPECT_EQ(form->edit6->font().pointSize(), 8);
    EXPECT_EQ(form->Edit7->font().pointSize(), 8);
    const QList<QWidget *> inside{form->edit1, form->Edit3, form->Button2, form->GroupBox7, form->Button12};
    for (QWidget *w : inside)
        EXPECT_EQ(w->font().pointSize(), 10) << w->objectName().toStdString();
    for (QLabel *heading : {form->Label1, form->Label2, form->Label4}) {
        EXPECT_TRUE(heading->font().bold()) << heading->objectName().toStdString();
        EXPECT_EQ(heading->font().pointSize(), 10);
    }
    EXPECT_FALSE(form->Label3->font().bold());
    // Without Tahoma a family with Cyrillic letters stands in.
    const QString family = QFontInfo(form->font()).family();
    EXPECT_TRUE(family == "Tahoma" || family == "DejaVu Sans") << family.toStdString();
}

TEST_F(FormTest, NoCaptionIsCutOff)
{
    for (const QLabel *label : form->findChildren<QLabel *>()) {
        const int need = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(need, label->contentsRect().width()) << label->objectName().toStdString();
        // Allows the font's line height to exceed the label by up to 3 pixels: a label 13 high
        // passes with a height of 16 and fails with 17.
        EXPECT_LE(label->fontMetrics().height(), label->height() + 3) << label->objectName().toStdString();
    }
    for (const QPushButton *button : form->findChildren<QPushButton *>()) {
        // Room for the text and the button's own margins.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int need = button->fontMetrics().horizontalAdvance(button->text()) + margin;
        EXPECT_LE(need, button->width()) << button->objectName().toStdString();
    }
    for (const QGroupBox *box : form->findChildren<QGroupBox *>()) {
        // The 16 pixels are an allowance beside the title: one 100 wide needs a box of at least
        // 116.
        const int need = box->fontMetrics().horizontalAdvance(box->title()) + 16;
        EXPECT_LE(need, box->width()) << box->objectName().toStdString();
    }
    QFontMetrics signs(form->Edit3->font());
    // Each sign must leave 30 pixels of the field's width free, so in a field 145 wide the longest
    // may take 115.
    for (int i = 0; i < form->Edit3->count(); ++i)
        EXPECT_LE(signs.horizontalAdvance(form->Edit3->itemText(i)), form->Edit3->width() - 30);
}

TEST_F(FormTest, EachLabelIsTheBuddyOfItsField)
{
    for (const FormControl &c : formControls()) {
        const auto *label = qobject_cast<const QLabel *>(control(c));
        if (!label)
            continue;
        // A label without a buddy compares as an empty string, so an empty entry in the table
        // demands that no buddy is set.
        EXPECT_EQ(label->buddy() ? label->buddy()->objectName() : QString(), c.buddy) << c.name;
    }
}

TEST_F(FormTest, TabVisitsTheControlsInOrderAndWrapsBothWays)
{
    // Key focus exists only in the active window; without it focusWidget() could be null, and the
    // loops below dereference it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), windowWaitMs))
        << "waited " << windowWaitMs / 1000 << " s for the window to become active";
    const QStringList order = tabRing();
    ASSERT_FALSE(order.isEmpty());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), order.first());

    QStringList forward;
    for (int i = 0; i < order.size(); ++i) {
        // The name is noted before the key is sent. With a ring A, B, C this gives A, B, C, and
        // the third Tab must bring the focus back to A.
        forward << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(forward, order);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), order.first());

    QStringList backward;
    for (int i = 0; i < order.size(); ++i) {
        // Here the key comes first and the name is prepended: from A the focus goes to C, B, A,
        // and the list grows to A, B, C, the same order as forward.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(backward, order);
}

TEST_F(FormTest, StartState)
{
    EXPECT_EQ(form->Baza, nullptr);
    EXPECT_EQ(form->Chel, nullptr);
    EXPECT_EQ(form->Kol, 0);

    EXPECT_EQ(form->edit6->text(), "0");
    EXPECT_EQ(form->Edit5->text(), "1");
    EXPECT_EQ(form->Edit9->text(), "1");
    EXPECT_EQ(form->Edit4->displayText(), "____");
    // The same empty field read the other way: four blanks in the text where the display shows
    // underscores.
    EXPECT_EQ(form->Edit4->editText(), "    ");
    EXPECT_EQ(form->edit1->text(), "");
    EXPECT_EQ(form->Edit2->text(), "");
    EXPECT_EQ(form->Edit7->text(), "");
    EXPECT_EQ(form->UpDown1->position(), 0);
    EXPECT_EQ(form->UpDown2->position(), 1);
    EXPECT_EQ(form->UpDown3->position(), 1);

    // No sign is chosen at start, although the list is already filled.
    EXPECT_EQ(form->Edit3->currentIndex(), -1);
    EXPECT_EQ(form->Edit3->text(), "");
    EXPECT_FALSE(form->Edit3->isEditable());
    QStringList signs;
    for (int i = 0; i < form->Edit3->count(); ++i)
        signs << form->Edit3->itemText(i);
    EXPECT_EQ(signs, QString("Овен Телец Близнецы Рак Лев Дева Весы Скорпион Стрелец Козерог Водолей Рыбы").split(' '));

    EXPECT_EQ(row(0), QString("Фамилия,Имя,Знак зодиака,Год,Месяц,Число").split(','));
    // Row 0 holds the headings, so the blank data rows are 1 to 9.
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(row(r), blankRow("")) << r;
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(FormTest, GridHasTenRowsSixColumnsAndBothScrollBars)
{
    StringGrid *grid = form->StringGrid1;
    EXPECT_EQ(grid->colCount(), 6);
    EXPECT_EQ(grid->rowTotal(), 10);
    // The widths add up to 868, five columns of 127 and one of 233.
    EXPECT_EQ(grid->colWidths(), "127,127,233,127,127,127");
    EXPECT_EQ(grid->defaultRowHeight(), 24);
    EXPECT_EQ(grid->rowHeight(0), 24);
    EXPECT_EQ(grid->horizontalHeader()->height(), 24);
    EXPECT_TRUE(grid->horizontalHeader()->isVisible());
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    // The bars are shown by policy even with nothing to scroll; a maximum above 0 proves that the
    // contents really exceed the view.
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);

    // No typing into a cell, even on a double click.
    grid->setCell(0, 1, "x");
    // cell() and setCell() take column then row and count the heading as row 0, while item() takes
    // row then column without it, so cell 0,1 is item 0,0.
    const QRect cell = grid->visualItemRect(grid->item(0, 0));
    // The click goes to the viewport because visualItemRect() gives its rectangle in the
    // viewport's coordinates.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(grid, "abc");
    EXPECT_EQ(grid->cell(0, 1), "x");
    EXPECT_EQ(grid->findChild<QLineEdit *>(), nullptr) << "no cell editor opened";
}
