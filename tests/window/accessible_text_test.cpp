// The input fields' text as a screen reader reads and edits it: the same
// answers as Qt's own line edit interface gives for the same calls, and
// every character where the field draws it, however far it has scrolled.

#include "window/accessible/accessiblekinds.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// A line edit told by Qt's own interface: the window's factory, which
// answers for every QLineEdit, stands aside while it is made (Qt keeps the
// interface for the widget's life).
std::unique_ptr<QLineEdit> lineEditOfQtsOwn()
{
    QAccessible::removeFactory(accessibleKind);
    auto edit = std::make_unique<QLineEdit>();
    accessible(edit.get());
    QAccessible::installFactory(accessibleKind);
    return edit;
}

QString randomText(std::mt19937 &random)
{
    static const QString samples[] = {
        QString(), QStringLiteral("Иванов"), QStringLiteral("Салтыков-Щедрин"),
        QStringLiteral("Ё"), QStringLiteral("Анна Мария"), QStringLiteral("12"),
    };
    static const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЁЯ- ");
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
    case 0:
        return samples[std::uniform_int_distribution<size_t>(0, std::size(samples) - 1)(random)];
    default: {
        // Up to 40 letters, a hyphen or a space among them now and then.
        const int length = std::uniform_int_distribution<int>(0, 40)(random);
        QString text;
        for (int i = 0; i < length; ++i)
            text += letters.at(std::uniform_int_distribution<int>(0, int(letters.size()) - 1)(random));
        return text;
    }
    }
}

// Everything the text interface tells of the field, and the field itself.
std::string stateOf(QAccessibleInterface *iface, QLineEdit *edit, int a, int b)
{
    QAccessibleTextInterface *text = iface->textInterface();
    std::ostringstream s;
    const auto q = [](const QString &t) { return '"' + t.toStdString() + '"'; };
    s << "field " << q(edit->text()) << " caret " << edit->cursorPosition() << " selected "
      << edit->selectionStart() << '+' << edit->selectedText().size() << "; count " << text->characterCount()
      << " caret " << text->cursorPosition() << " selections " << text->selectionCount();
    for (int index : {0, 1}) {
        int start = 7, end = 7;
        text->selection(index, &start, &end);
        s << " selection" << index << ' ' << start << ',' << end;
    }
    s << " text(" << a << ',' << b << ") " << q(text->text(a, b));
    // By characters and whole: by words, sentences and lines Qt 6.4's own
    // (its base, which ours shares) loops for ever at some offsets.
    for (auto boundary : {QAccessible::CharBoundary, QAccessible::NoBoundary}) {
        int start = 7, end = 7;
        s << " at(" << a << ',' << int(boundary) << ") " << q(text->textAtOffset(a, boundary, &start, &end)) << ' '
          << start << ',' << end;
        s << " before " << q(text->textBeforeOffset(a, boundary, &start, &end)) << ' ' << start << ',' << end;
        s << " after " << q(text->textAfterOffset(a, boundary, &start, &end)) << ' ' << start << ',' << end;
    }
    return s.str();
}

}  // namespace

using AccessibleTextTest = WindowTest;

// Seeded random calls, each made on an input field and on a plain line
// edit holding the same text, and all that both interfaces and fields then
// tell compared: inserting, deleting and replacing (empty and reversed
// ranges, offsets outside the text), selections added, set and removed,
// the caret set, text between, at, before and after offsets by each
// boundary (-2: at the caret). ZODIAC_TEXT_SEED sets another seed, or
// replays one a failure printed.
TEST_F(AccessibleTextTest, EveryCallIsAnsweredAsQtsOwnLineEditAnswersIt)
{
    // One seed unless told another, so that a run is as certain as the next.
    const unsigned seed = qEnvironmentVariableIsSet("ZODIAC_TEXT_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("ZODIAC_TEXT_SEED"))
                              : 20270104u;
    SCOPED_TRACE("ZODIAC_TEXT_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const std::unique_ptr<QLineEdit> plain = lineEditOfQtsOwn();
    QAccessibleInterface *qts = accessible(plain.get());
    ASSERT_NE(qts, nullptr);
    ASSERT_NE(qts->editableTextInterface(), nullptr);

    for (QLineEdit *field : {form->edit1, form->Edit5}) {
        QAccessibleInterface *ours = accessible(field);
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(ours->editableTextInterface(), nullptr);
        for (int round = 0; round < 150; ++round) {
            const QString start = randomText(random);
            field->setText(start);
            plain->setText(start);
            std::string calls = nameOf(field) + " holding \"" + start.toStdString() + '"';
            for (int step = 0; step < 12; ++step) {
                const int size = int(field->text().size());
                std::uniform_int_distribution<int> offsets(-2, size + 2);
                const int a = offsets(random), b = offsets(random);
                const QString words = randomText(random);
                const int call = std::uniform_int_distribution<int>(0, 8)(random);
                // Text put past the end, or in place of a reversed range:
                // QString fills the gap with spaces on Qt 6.4 and with NULs
                // on later Qts, which Qt's own line edit keeps in its text;
                // ours puts none there on any Qt (TextPutPastTheEnd…).
                const int within = std::min(a, size);
                calls += "; ";
                for (QAccessibleInterface *iface : {ours, qts}) {
                    QAccessibleTextInterface *text = iface->textInterface();
                    QAccessibleEditableTextInterface *edit = iface->editableTextInterface();
                    std::ostringstream c;
                    switch (call) {
                    case 0:
                        edit->insertText(within, words);
                        c << "insertText(" << within << ", \"" << words.toStdString() << "\")";
                        break;
                    case 1:
                        edit->deleteText(a, b);
                        c << "deleteText(" << a << ", " << b << ')';
                        break;
                    case 2:
                        edit->replaceText(within, std::clamp(b, within, size), words);
                        c << "replaceText(" << within << ", " << std::clamp(b, within, size) << ", \""
                          << words.toStdString() << "\")";
                        break;
                    case 3:
                        text->setSelection(b & 1, a, b);
                        c << "setSelection(" << (b & 1) << ", " << a << ", " << b << ')';
                        break;
                    case 4:
                        text->addSelection(a, b);
                        c << "addSelection(" << a << ", " << b << ')';
                        break;
                    case 5:
                        text->removeSelection(a & 1);
                        c << "removeSelection(" << (a & 1) << ')';
                        break;
                    case 6:
                        text->setCursorPosition(a);
                        c << "setCursorPosition(" << a << ')';
                        break;
                    case 7:
                        text->scrollToSubstring(a, b);
                        c << "scrollToSubstring(" << a << ", " << b << ')';
                        break;
                    default:
                        c << "nothing";
                        break;
                    }
                    if (iface == ours)
                        calls += c.str();
                }
                // An end of -1 is the text's end (the bridge asks so), which
                // Qt's own gives as nothing: compared apart below.
                const int end = b == -1 ? -2 : b;
                ASSERT_EQ(stateOf(ours, field, a, end), stateOf(qts, plain.get(), a, end)) << "after " << calls;
                ASSERT_EQ(ours->textInterface()->text(a, -1),
                          qts->textInterface()->text(a, int(plain->text().size())))
                    << "after " << calls;
            }
        }
    }
}

// A field scrolled to the end of a long surname, the caret there: every
// character in view lies where the field draws it (where its caret stands
// before it), the caret's rectangle on the caret, and the offset at a
// character's middle is that character's.
TEST_F(AccessibleTextTest, CharactersAreWhereTheScrolledFieldDrawsThem)
{
    const struct {
        QLineEdit *field;
        const char *text;
    } cases[] = {
        {form->edit1, "Константинопольская-Добровольская Мария"},
        {form->Edit2, "ЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖж"},
        {form->edit1, "Иванов"},  // not scrolled
    };
    for (const auto &c : cases) {
        QLineEdit *field = c.field;
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(nameOf(field) + " holding " + text.toStdString());
        field->setFocus();
        field->setText(text);
        field->end(false);
        // The field scrolls as it paints.
        field->repaint();
        QAccessibleTextInterface *iface = accessible(field)->textInterface();
        ASSERT_NE(iface, nullptr);
        const int size = int(text.size());
        std::vector<QRect> rects;
        for (int i = 0; i <= size; ++i)
            rects.push_back(iface->characterRect(i));
        const auto drawnCaret = [field] {
            const QRect r = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            return field->mapToGlobal(QPoint(r.x() + r.width() / 2, r.center().y()));
        };
        EXPECT_TRUE(rects[size].contains(drawnCaret())) << "the caret's rectangle " << rects[size].x()
                                                         << " is not at the caret, " << drawnCaret().x();
        const QRect inside(field->mapToGlobal(field->contentsRect().topLeft()), field->contentsRect().size());
        ASSERT_TRUE(inside.contains(rects[size - 1]))
            << "the last character, next to the caret, told out of view: " << ::testing::PrintToString(rects[size - 1])
            << " in " << ::testing::PrintToString(inside);
        for (int i = 0; i < size; ++i) {
            if (inside.contains(rects[i])) {
                EXPECT_EQ(iface->offsetAtPoint(rects[i].center()), i) << "at the middle of character " << i;
            }
        }
        // Walked back from the end while the characters are in view, the
        // caret does not scroll the field: each stands where it is drawn.
        int inView = 0;
        for (int i = size - 1; i >= 0 && inside.contains(rects[i]); --i, ++inView) {
            field->setCursorPosition(i);
            field->repaint();
            EXPECT_TRUE(rects[i].contains(drawnCaret())) << "character " << i << " told at " << rects[i].x()
                                                        << ", drawn at " << drawnCaret().x();
        }
        EXPECT_GE(inView, std::min(size, 10)) << "characters in view";
    }
}

// By words and sentences, at every offset a screen reader may ask, the
// caret's at the end after typing among them: each is answered (Qt 6.4's
// own loops for ever at the end) with the piece that holds the offset, or
// at the end the one that ends there; before the text, none. In a field,
// the sign list where it gives its sign as text, and a group's title.
TEST_F(AccessibleTextTest, WordsAndSentencesAreAnsweredAtEveryOffset)
{
    std::vector<std::pair<QAccessibleTextInterface *, std::function<void(const QString &)>>> texts = {
        {accessible(form->edit1)->textInterface(), [this](const QString &t) { form->edit1->setText(t); }},
        {accessible(form->GroupBox1)->textInterface(), [](const QString &) {}},
    };
    if (QAccessibleTextInterface *sign = accessible(form->Edit3)->textInterface())
        texts.push_back({sign, [this](const QString &) { form->Edit3->setText(QStringLiteral("Водолей")); }});
    for (const auto &[text, fill] : texts) {
        ASSERT_NE(text, nullptr);
        for (const char *typed : {"Иванов", "Салтыков-Щедрин", "Иван Иванов", "12", "a.", ""}) {
            fill(QString::fromUtf8(typed));
            const QString all = text->text(0, text->characterCount());
            const int size = int(all.size());
            for (auto boundary : {QAccessible::WordBoundary, QAccessible::SentenceBoundary}) {
                for (int offset = -1; offset <= size; ++offset) {
                    SCOPED_TRACE(all.toStdString() + " at " + std::to_string(offset) + " by "
                                 + (boundary == QAccessible::WordBoundary ? "words" : "sentences"));
                    int start = 7, end = 7;
                    const QString piece = text->textAtOffset(offset, boundary, &start, &end);
                    if (offset < 0 || size == 0) {
                        EXPECT_TRUE(piece.isEmpty());
                        continue;
                    }
                    EXPECT_EQ(piece, all.mid(start, end - start));
                    if (offset < size) {
                        EXPECT_LE(start, offset);
                        EXPECT_GT(end, offset);
                    } else {
                        EXPECT_EQ(end, size);
                    }
                }
            }
        }
    }
}

// Text a screen reader inserts or puts in place past the end of a field
// follows spaces, on every Qt, never NUL characters; in place of a reversed
// range it goes in at the range's start.
TEST_F(AccessibleTextTest, TextPutPastTheEndFollowsSpaces)
{
    QAccessibleEditableTextInterface *edit = accessible(form->edit1)->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    form->edit1->setText(QStringLiteral("Ив"));
    edit->insertText(4, QStringLiteral("ан"));
    EXPECT_EQ(form->edit1->text(), QStringLiteral("Ив  ан"));
    form->edit1->setText(QStringLiteral("Ив"));
    edit->replaceText(3, 5, QStringLiteral("ан"));
    EXPECT_EQ(form->edit1->text(), QStringLiteral("Ив ан"));
    form->edit1->setText(QStringLiteral("Ив"));
    edit->insertText(5, QString());
    EXPECT_EQ(form->edit1->text(), QStringLiteral("Ив"));
    // A reversed range: the text goes in at its start, in place of nothing.
    form->edit1->setText(QStringLiteral("Ивов"));
    edit->replaceText(2, -2, QStringLiteral("ан"));
    EXPECT_EQ(form->edit1->text(), QStringLiteral("Иванов"));
}
