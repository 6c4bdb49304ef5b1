// What assistive technology is told about the controls that Qt cannot
// describe by itself: the spin arrows, the bevels, the panel, the grid, the
// year field and the sign list. The end-to-end test reads the whole window
// over AT-SPI.

#include "window_fixture.h"
#include "window/grouptitles.h"
#include "window/stringgrid.h"
#include "window/yearedit.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QGroupBox>
#include <QHeaderView>
#include <QMultiHash>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <optional>

namespace {

// Qt keeps the interface in its own cache, so the tests must not delete it. The result is null
// when Qt has no interface for the object.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

using AccessibilityTest = WindowTest;

// Every control of the table has its role and its name, the program's own
// kinds (the spin arrows, the bevels, the panel, the grid, the fields and
// the sign list) as Qt's; the year field tells what it takes.
TEST_F(AccessibilityTest, EveryControlHasItsRoleNameAndDescription)
{
    // The Qt roles that AT-SPI tells by the table's role names.
    const QMultiHash<QString, QAccessible::Role> roles{
        {"frame", QAccessible::Window},       {"label", QAccessible::StaticText},
        {"text", QAccessible::EditableText},  {"spin-button", QAccessible::SpinBox},
        {"push-button", QAccessible::Button}, {"separator", QAccessible::Separator},
        {"panel", QAccessible::Pane},         {"panel", QAccessible::Grouping},
        {"combo-box", QAccessible::ComboBox}, {"table", QAccessible::Table},
    };
    for (const FormControl &c : formControls()) {
        QObject *object = control(c);
        ASSERT_NE(object, nullptr) << c.name;
        QAccessibleInterface *iface = accessible(object);
        ASSERT_NE(iface, nullptr) << c.name;
        EXPECT_TRUE(roles.contains(c.role, iface->role())) << c.name << " is " << int(iface->role()) << ", not " << c.role;
        EXPECT_EQ(iface->text(QAccessible::Name), c.accessibleName) << c.name;
        EXPECT_EQ(iface->text(QAccessible::Description), c.description) << c.name;
    }
    // Captions stay as they were: the arrows show arrows, no text.
    EXPECT_EQ(form->UpDown3->upButton()->text(), "");
}

// Every input field is read whole: one text attribute run covers its whole
// text from any offset (Qt's own gives an empty run at each, which Orca 43
// reads as ending a character short). A field with spin arrows bound to it
// is a spin button whose value is the one the arrows step from.
TEST_F(AccessibilityTest, FieldsAreReadWholeAndThoseWithArrowsAreSpinButtonsWithTheirValue)
{
    const struct {
        QLineEdit *field;
        const char *text;
        QAccessible::Role role;
        int value;  // with arrows
    } cases[] = {
        {form->edit1, "Иванов", QAccessible::EditableText, 0},
        {form->Edit2, "Иван", QAccessible::EditableText, 0},
        {form->Edit4, "1985", QAccessible::EditableText, 0},
        {form->Edit7, "3", QAccessible::EditableText, 0},
        {form->edit6, "9", QAccessible::SpinBox, 9},
        {form->Edit5, "3", QAccessible::SpinBox, 3},
        {form->Edit9, "21", QAccessible::SpinBox, 21},
    };
    for (const auto &c : cases) {
        const std::string name = nameOf(c.field);
        if (auto *year = qobject_cast<YearEdit *>(c.field))
            year->setEditText(QString::fromUtf8(c.text));
        else
            c.field->setText(QString::fromUtf8(c.text));
        QAccessibleInterface *iface = accessible(c.field);
        ASSERT_NE(iface, nullptr) << name;
        EXPECT_EQ(iface->role(), c.role) << name;
        QAccessibleTextInterface *text = iface->textInterface();
        ASSERT_NE(text, nullptr) << name;
        const QString shown = QString::fromUtf8(c.text);
        EXPECT_EQ(text->text(0, -1), shown) << name;
        for (int offset = 0; offset < shown.size(); ++offset) {
            int start = -1, end = -1;
            text->attributes(offset, &start, &end);
            EXPECT_EQ(start, 0) << name << " at " << offset;
            EXPECT_EQ(end, shown.size()) << name << " at " << offset;
        }
        EXPECT_NE(iface->editableTextInterface(), nullptr) << name;
        QAccessibleValueInterface *value = iface->valueInterface();
        if (c.role == QAccessible::SpinBox) {
            ASSERT_NE(value, nullptr) << name;
            EXPECT_EQ(value->currentValue().toInt(), c.value) << name;
        } else {
            EXPECT_EQ(value, nullptr) << name;
        }
    }
}

// A spin field's value, and its arrows', is what the field shows: its whole
// number, in range or not, none where it shows none (the arrows' last
// place is not seen); Qt 6.8 gives it in words too, which Orca 48 reads.
TEST_F(AccessibilityTest, SpinValueIsWhatTheFieldShowsAndSettingItStepsThere)
{
    QAccessibleValueInterface *value = accessible(form->UpDown3)->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 1);
    EXPECT_EQ(value->maximumValue().toInt(), 12);
    EXPECT_EQ(value->minimumStepSize().toInt(), 1);
    QAccessibleInterface *field = accessible(form->Edit5);
    ASSERT_NE(field->valueInterface(), nullptr);

    const struct {
        const char *typed;
        std::optional<int> value;  // none: no number
    } cases[] = {{"7", 7}, {"", std::nullopt}, {"40", 40}, {"+5", 5}, {"май", std::nullopt}, {"12", 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        form->UpDown3->setValue(10);  // the arrows' last place, not shown after
        form->Edit5->setText(QString::fromUtf8(c.typed));
        for (QAccessibleInterface *iface : {accessible(form->UpDown3), field}) {
            const QVariant told = iface->valueInterface()->currentValue();
            EXPECT_EQ(told.isValid(), c.value.has_value()) << told.toString();
            if (c.value) {
                EXPECT_EQ(told.toInt(), *c.value);
            }
            EXPECT_EQ(iface->text(QAccessible::Value), QString::fromUtf8(c.typed));
        }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QAccessibleAttributesInterface *attributes = field->attributesInterface();
        ASSERT_NE(attributes, nullptr);
        const auto custom = attributes->attributeValue(QAccessible::Attribute::Custom).value<QHash<QString, QString>>();
        EXPECT_EQ(custom.value(QStringLiteral("valuetext")), QString::fromUtf8(c.typed));
#endif
    }
    // Set from outside, as an arrow would: kept within the range, written.
    value->setCurrentValue(40);
    EXPECT_EQ(form->Edit5->text(), "12");
    EXPECT_EQ(form->UpDown3->position(), 12);
    value->setCurrentValue(3);
    EXPECT_EQ(form->Edit5->text(), "3");
}

TEST_F(AccessibilityTest, SignListIsAComboBoxNamedByItsLabelWhoseValueIsTheSignAndOpensByItsAction)
{
    SignList *list = form->Edit3;
    QAccessibleInterface *iface = accessible(list);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    ASSERT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->child(0)->object(), list->view());
    EXPECT_EQ(iface->indexOfChild(iface->child(0)), 0);

    const struct {
        const char *sign;  // chosen; nullptr for none
        const char *shown;
    } cases[] = {{"Рак", "Рак"}, {"Водолей", "Водолей"}, {nullptr, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sign ? c.sign : "none");
        if (c.sign)
            list->setText(QString::fromUtf8(c.sign));
        else
            list->clearSelection();
        const QString shown = QString::fromUtf8(c.shown);
        // The label names it whatever is chosen, so that the name and the
        // sign are each said once; none chosen leaves no value.
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Знак зодиака"));
        EXPECT_EQ(iface->text(QAccessible::Value), shown);
        EXPECT_EQ(signValueRead(iface), shown);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        QAccessibleTextInterface *text = iface->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->characterCount(), shown.size());
        EXPECT_EQ(text->text(1, 3), shown.mid(1, 2));
#else
        EXPECT_EQ(iface->textInterface(), nullptr) << "Qt 6.8 gives the value as an attribute; text would be read too";
#endif
    }

    QAccessibleActionInterface *actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(list->view()->isVisible());
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(list->view()->isVisible());
}

namespace {

// The rectangle of a part of the window on the screen.
QRect onScreen(const QWidget *widget, const QRect &part)
{
    return QRect(widget->mapToGlobal(part.topLeft()), part.size());
}

// Shown to assistive technology as seen: neither hidden nor scrolled away.
bool showing(const QAccessibleInterface *iface)
{
    const QAccessible::State s = iface->state();
    return !s.invisible && !s.offscreen;
}

}  // namespace

// Each column header lies over its column wherever the grid is scrolled,
// and shows only where the header strip shows it; the cells show only
// between the header and the scroll bars. The row numbers, which are not
// drawn, are there as the rows' headers, showing nowhere, each at its
// row's left edge.
TEST_F(AccessibilityTest, GridHeadersLieOverTheirColumnsAndShowOnlyWhereTheyCanBeSeen)
{
    StringGrid *grid = form->StringGrid1;
    QAccessibleInterface *iface = accessible(grid);
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface *table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->columnCount(), 0);
    ASSERT_GT(table->rowCount(), 0);
    const QRect strip = onScreen(grid->horizontalHeader()->viewport(), grid->horizontalHeader()->viewport()->rect());
    const QRect cells = onScreen(grid->viewport(), grid->viewport()->rect());

    const struct {
        const char *scroll;
        int to;  // the horizontal scroll bar's value
    } cases[] = {{"none", 0}, {"right to the end", -1}, {"back to the start", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scroll);
        QScrollBar *bar = grid->horizontalScrollBar();
        bar->setValue(c.to < 0 ? bar->maximum() : c.to);
        ASSERT_TRUE(c.to >= 0 || bar->value() > 0) << "the grid does not scroll";
        int shown = 0;
        for (int column = 0; column < table->columnCount(); ++column) {
            SCOPED_TRACE(column);
            QAccessibleInterface *cell = table->cellAt(0, column);
            ASSERT_NE(cell, nullptr);
            QAccessibleTableCellInterface *place = cell->tableCellInterface();
            ASSERT_NE(place, nullptr);
            const QList<QAccessibleInterface *> headers = place->columnHeaderCells();
            ASSERT_EQ(headers.size(), 1);
            QAccessibleInterface *header = headers[0];
            EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
            EXPECT_EQ(header->text(QAccessible::Name), grid->cell(column, 0));
            // The same header as the table's own child, which flat review
            // and the grid's children read.
            EXPECT_EQ(header, table->cellAt(-1, column));
            EXPECT_EQ(iface->indexOfChild(header), column + 1);
            const int x = grid->horizontalHeader()->sectionViewportPosition(column);
            EXPECT_EQ(header->rect(), onScreen(grid->horizontalHeader()->viewport(),
                                               QRect(x, 0, grid->columnWidth(column), strip.height())));
            EXPECT_EQ(header->rect().left(), cell->rect().left());
            EXPECT_EQ(showing(header), strip.intersects(header->rect()));
            EXPECT_EQ(showing(cell), cells.intersects(cell->rect()));
            shown += showing(header);
        }
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, table->columnCount()) << "every column shows in a grid narrower than its columns";
    }

    for (int row = 0; row < table->rowCount(); ++row) {
        SCOPED_TRACE(row);
        QAccessibleInterface *cell = table->cellAt(row, 0);
        ASSERT_NE(cell, nullptr);
        const QList<QAccessibleInterface *> headers = cell->tableCellInterface()->rowHeaderCells();
        ASSERT_EQ(headers.size(), 1);
        QAccessibleInterface *header = headers[0];
        EXPECT_EQ(header->role(), QAccessible::RowHeader);
        EXPECT_EQ(header->text(QAccessible::Name), QString::number(row + 1));
        EXPECT_EQ(header, table->cellAt(row, -1));
        EXPECT_FALSE(showing(header));
        // A place of its own (a screen reader asks for one), at the row's
        // left edge.
        EXPECT_EQ(header->rect(), QRect(cells.left(), cells.top() + grid->rowViewportPosition(row), 1,
                                        grid->rowHeight(row)));
        EXPECT_EQ(showing(cell), cells.intersects(cell->rect()));
    }
}

// A group box's title is its text, each letter where it is drawn, and the
// box stays a panel named by its title.
TEST_F(AccessibilityTest, GroupBoxTitleIsItsTextWhereItIsDrawn)
{
    for (QGroupBox *box : {form->GroupBox1, form->GroupBox7, form->GroupBox4, form->GroupBox2}) {
        SCOPED_TRACE(box->title().toStdString());
        QAccessibleInterface *iface = accessible(box);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Grouping);
        EXPECT_EQ(iface->text(QAccessible::Name), box->title());
        QAccessibleTextInterface *text = iface->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), box->title());
        const QRect title = onScreen(box, groupTitleRect(*box));
        QRect letters;
        for (int i = 0; i < text->characterCount(); ++i) {
            const QRect letter = text->characterRect(i);
            EXPECT_TRUE(title.contains(letter)) << i;
            EXPECT_GT(letter.left(), letters.isNull() ? title.left() - 1 : letters.right() - 1) << i;
            letters |= letter;
        }
        EXPECT_TRUE(text->characterRect(text->characterCount()).isNull());
        // Within a pixel or two of the place the style gives the text.
        EXPECT_LE(letters.width(), title.width());
        EXPECT_GE(letters.width(), title.width() - 4);
        EXPECT_EQ(letters.height(), title.height());
        // The children stay Qt's, in the tree as they were.
        EXPECT_EQ(iface->childCount(), int(box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size()));
    }
}
