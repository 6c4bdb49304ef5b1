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

using FormTest = WindowTest;

TEST_F(FormTest, EveryControlHasItsParentPlaceAndSize)
{
    const struct {
        const char *name, *parent;
        int x, y, w, h;
    } controls[] = {
        {"Label1", "Form2", 8, 5, 86, 16},
        {"Label3", "Form2", 38, 27, 178, 13},
        {"edit6", "Form2", 222, 24, 121, 21},
        {"UpDown1", "Form2", 343, 24, 16, 21},
        {"Button1", "Form2", 365, 22, 91, 25},
        {"Bevel1", "Form2", 8, 53, 570, 3},
        {"Label2", "Form2", 8, 60, 85, 16},
        {"Panel2", "Form2", 8, 62, 553, 316},
        {"GroupBox1", "Panel2", 13, 20, 531, 159},
        {"Label6", "GroupBox1", 22, 32, 53, 16},
        {"edit1", "GroupBox1", 81, 31, 184, 24},
        {"Label7", "GroupBox1", 22, 64, 23, 16},
        {"Edit2", "GroupBox1", 81, 61, 184, 24},
        {"Label8", "GroupBox1", 22, 117, 78, 16},
        {"Edit3", "GroupBox1", 106, 114, 145, 24},
        {"Label12", "GroupBox1", 302, 32, 97, 16},
        {"Label9", "GroupBox1", 350, 57, 26, 16},
        {"Edit4", "GroupBox1", 395, 54, 116, 24},
        {"Label10", "GroupBox1", 347, 87, 42, 16},
        {"Edit5", "GroupBox1", 392, 84, 105, 24},
        {"UpDown3", "GroupBox1", 497, 84, 16, 24},
        {"Label11", "GroupBox1", 346, 117, 40, 16},
        {"Edit9", "GroupBox1", 392, 114, 119, 24},
        {"UpDown2", "GroupBox1", 511, 114, 16, 24},
        {"Button2", "Panel2", 14, 192, 209, 25},
        {"Button7", "Panel2", 14, 223, 75, 25},
        {"GroupBox7", "Panel2", 229, 185, 316, 113},
        {"Button3", "GroupBox7", 61, 17, 241, 25},
        {"Button11", "GroupBox7", 61, 48, 241, 25},
        {"Button12", "GroupBox7", 61, 79, 241, 26},
        {"Bevel2", "Form2", 8, 384, 570, 3},
        {"Label4", "Form2", 8, 392, 56, 16},
        {"GroupBox4", "Form2", 8, 414, 265, 85},
        {"Label14", "GroupBox4", 16, 19, 238, 13},
        {"Label13", "GroupBox4", 16, 49, 31, 13},
        {"Edit7", "GroupBox4", 53, 49, 105, 21},
        {"Button5", "GroupBox4", 164, 49, 75, 25},
        {"GroupBox2", "Form2", 315, 414, 265, 87},
        {"Button4", "GroupBox2", 19, 20, 230, 25},
        {"Button6", "GroupBox2", 19, 51, 230, 25},
        {"StringGrid1", "Form2", 10, 507, 570, 217},
        {"Button10", "Form2", 8, 734, 160, 27},
        {"Button9", "Form2", 420, 733, 160, 28},
    };
    for (const auto &c : controls) {
        const auto *w = form->findChild<QWidget *>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->parentWidget()->objectName(), c.parent) << c.name;
        EXPECT_EQ(w->geometry(), QRect(c.x, c.y, c.w, c.h)) << c.name;
        EXPECT_TRUE(w->isVisibleTo(form.get()) && w->isEnabled()) << c.name;
    }
}

namespace {

// Where a control shows in its parent: its rectangle, except for a frame
// with no border and no background of its own (Panel2), which shows only
// the controls it holds.
QRegion shownArea(const QWidget *control)
{
    const auto *frame = qobject_cast<const QFrame *>(control);
    if (!frame || frame->metaObject() != &QFrame::staticMetaObject || frame->frameShape() != QFrame::NoFrame
        || frame->autoFillBackground())
        return control->geometry();
    QRegion area;
    for (const QWidget *inside : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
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
    QList<const QWidget *> parents{&form};
    for (const QWidget *w : form.findChildren<QWidget *>())
        parents << w;
    int pairs = 0;
    for (const QWidget *parent : parents) {
        QList<const QWidget *> controls;
        for (const QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))
                && w->isVisibleTo(&form))
                controls << w;
        }
        for (qsizetype i = 0; i < controls.size(); ++i) {
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                ++pairs;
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
    const QString before = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
    for (const QString &key : QStyleFactory::keys()) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_NE(QApplication::setStyle(key), nullptr);
        reopen();
        for (const QGroupBox *box : form->findChildren<QGroupBox *>()) {
            const QRect title = groupTitleRect(*box);
            ASSERT_FALSE(title.isEmpty()) << nameOf(box) << " has no title under " << key.toStdString();
            for (const QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!w->isVisibleTo(box))
                    continue;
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
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Проект"));
    EXPECT_EQ(form->size(), QSize(598, 779));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    const struct {
        const char *name, *text;
    } texts[] = {
        {"Label1", "База данных"},
        {"Label3", "Количество людей в базе данных:"},
        {"Button1", "Применить"},
        {"Label2", "Информация"},
        {"GroupBox1", "Ввод данных о человеке"},
        {"Label6", "Фамилия"},
        {"Label7", "Имя"},
        {"Label8", "Знак зодиака"},
        {"Label12", "Дата рождения:"},
        {"Label9", "Год:"},
        {"Label10", "Месяц:"},
        {"Label11", "Число:"},
        {"Button2", "Добавить человека в массив"},
        {"Button7", "Очистить"},
        {"GroupBox7", "Файловые операции"},
        {"Button3", "Записать в текстовый файл"},
        {"Button11", "Создать типизированный файл"},
        {"Button12", "Ввести тестовые данные из файла"},
        {"Label4", "Таблица"},
        {"GroupBox4", "Поиск"},
        {"Label14", "Поиск людей, родившихся в  указанный месяц"},
        {"Label13", "Месяц"},
        {"Button5", "Найти"},
        {"GroupBox2", "Операции"},
        {"Button4", "Вывести массив в таблицу"},
        {"Button6", "Сортировать массив по Знакам зодиака"},
        {"Button10", "Удалить базу данных"},
        {"Button9", "Очистить таблицу"},
    };
    for (const auto &t : texts) {
        const QObject *o = form->findChild<QObject *>(t.name);
        ASSERT_NE(o, nullptr) << t.name;
        const char *property = qobject_cast<const QGroupBox *>(o) ? "title" : "text";
        EXPECT_EQ(o->property(property).toString(), QString::fromUtf8(t.text)) << t.name;
    }
}

TEST_F(FormTest, FontsAreTheFormsWithBoldHeadingsAndALargerInputArea)
{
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
        EXPECT_LE(label->fontMetrics().height(), label->height() + 3) << label->objectName().toStdString();
    }
    for (const QPushButton *button : form->findChildren<QPushButton *>()) {
        // Room for the text and the button's own margins.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int need = button->fontMetrics().horizontalAdvance(button->text()) + margin;
        EXPECT_LE(need, button->width()) << button->objectName().toStdString();
    }
    for (const QGroupBox *box : form->findChildren<QGroupBox *>()) {
        const int need = box->fontMetrics().horizontalAdvance(box->title()) + 16;
        EXPECT_LE(need, box->width()) << box->objectName().toStdString();
    }
    QFontMetrics signs(form->Edit3->font());
    for (int i = 0; i < form->Edit3->count(); ++i)
        EXPECT_LE(signs.horizontalAdvance(form->Edit3->itemText(i)), form->Edit3->width() - 30);
}

TEST_F(FormTest, EachLabelIsTheBuddyOfItsField)
{
    const struct {
        const char *label, *field;
    } pairs[] = {
        {"Label3", "edit6"}, {"Label6", "edit1"}, {"Label7", "Edit2"}, {"Label8", "Edit3"},
        {"Label9", "Edit4"}, {"Label10", "Edit5"}, {"Label11", "Edit9"}, {"Label13", "Edit7"},
    };
    for (const auto &p : pairs) {
        const auto *label = form->findChild<QLabel *>(p.label);
        ASSERT_NE(label, nullptr) << p.label;
        ASSERT_NE(label->buddy(), nullptr) << p.label;
        EXPECT_EQ(label->buddy()->objectName(), p.field) << p.label;
    }
}

TEST_F(FormTest, TabVisitsTheControlsInOrderAndWrapsBothWays)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QStringList order{"edit1", "Edit2", "Edit9", "Edit4", "Edit3", "Edit5", "Button2",
                            "Button3", "Button11", "Button12", "Button7", "Button10", "Button9",
                            "Edit7", "Button5", "StringGrid1", "Button4", "Button6", "Button1",
                            "edit6"};
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "edit1");

    QStringList forward;
    for (int i = 0; i < order.size(); ++i) {
        forward << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(forward, order);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "edit1");

    QStringList backward;
    for (int i = 0; i < order.size(); ++i) {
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
    EXPECT_EQ(form->Edit4->editText(), "    ");
    EXPECT_EQ(form->edit1->text(), "");
    EXPECT_EQ(form->Edit2->text(), "");
    EXPECT_EQ(form->Edit7->text(), "");
    EXPECT_EQ(form->UpDown1->position(), 0);
    EXPECT_EQ(form->UpDown2->position(), 1);
    EXPECT_EQ(form->UpDown3->position(), 1);

    EXPECT_EQ(form->Edit3->currentIndex(), -1);
    EXPECT_EQ(form->Edit3->text(), "");
    EXPECT_FALSE(form->Edit3->isEditable());
    QStringList signs;
    for (int i = 0; i < form->Edit3->count(); ++i)
        signs << form->Edit3->itemText(i);
    EXPECT_EQ(signs, QString("Овен Телец Близнецы Рак Лев Дева Весы Скорпион Стрелец Козерог Водолей Рыбы").split(' '));

    EXPECT_EQ(row(0), QString("Фамилия,Имя,Знак зодиака,Год,Месяц,Число").split(','));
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
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);

    // No typing into a cell, even on a double click.
    grid->setCell(0, 1, "x");
    const QRect cell = grid->visualItemRect(grid->item(0, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(grid, "abc");
    EXPECT_EQ(grid->cell(0, 1), "x");
    EXPECT_EQ(grid->findChild<QLineEdit *>(), nullptr) << "no cell editor opened";
}
