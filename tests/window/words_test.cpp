// The words each action tells a screen reader (window/actionwords.h): a
// person's text said as it is, never read as a part of the words; what
// Output and Find say of the people the grid cannot show; and the README's
// and the manual pages' lists of those words and of the Tab order, held to
// the program's own.

#include "window/actionwords.h"
#include "window_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString firstName = QStringLiteral("Дмитрий");

// Texts that a format would take for one of its parts, or a line's end.
const QString formatLike[] = {
    QStringLiteral("%1"), QStringLiteral("%"),   QStringLiteral("{}"), QStringLiteral("\n"),
    QStringLiteral("%L1"), QStringLiteral("%%"), QStringLiteral("%2 %3"), QStringLiteral("%1%2%3%4%5"),
};

}  // namespace

TEST(ActionWordsTest, APersonsTextIsSaidAsItIs)
{
    for (const QString &text : formatLike) {
        SCOPED_TRACE(text.toStdString());
        const QString both = text + u' ' + firstName;
        if (!text.trimmed().isEmpty()) {
            EXPECT_EQ(said::person(text, firstName), both);
            EXPECT_EQ(said::person(firstName, text), firstName + u' ' + text);
        }
        EXPECT_EQ(said::add(both, 4, 11), "Добавлен: " + both + ". Занято мест: 4 из 11.");
        EXPECT_EQ(said::write(both), "Записан в текстовый файл f1.txt: " + both + '.');
        // Load's every part comes from f2.txt, whatever it holds.
        EXPECT_EQ(said::load(both, text, text + 'd', text + 'm', text + 'y'),
                  "Введены тестовые данные: " + both + ", " + text + ", " + text + "d." + text + "m." + text + "y.");
    }
}

// Output and Find say when the grid shows fewer people than they count, in
// the same words: which of them the grid shows.
TEST(ActionWordsTest, OutputAndFindSayWhenTheGridCannotShowAll)
{
    const struct {
        QString said, expected;
    } cases[] = {
        {said::output(0, 0), "Выведено в таблицу людей: 0."},
        {said::output(5, 5), "Выведено в таблицу людей: 5."},
        {said::output(9, 9), "Выведено в таблицу людей: 9."},
        {said::output(9, 10), "Выведено в таблицу людей: 9. В таблице первые 9 из 10."},
        {said::output(9, 11), "Выведено в таблицу людей: 9. В таблице первые 9 из 11."},
        {said::find(3, 0, 9), "Родившихся в месяце 3 найдено: 0."},
        {said::find(3, 9, 9), "Родившихся в месяце 3 найдено: 9."},
        {said::find(12, 10, 9), "Родившихся в месяце 12 найдено: 10. В таблице первые 9."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.said, c.expected);
}

// The parts each action's words name are there, each once: the lists in
// the README and the manual pages are made from them.
TEST(ActionWordsTest, EachActionsWordsHoldTheirPartsOnceEach)
{
    static const QRegularExpression anyPart(QStringLiteral("%(\\d+)"));
    QStringList buttons;
    for (const said::Words &w : said::allWords()) {
        SCOPED_TRACE(w.button);
        buttons << QString::fromLatin1(w.button);
        EXPECT_EQ(formControl(buttons.back()).kind, "QPushButton");
        for (const auto &[words, parts] : {std::pair(w.words, w.parts), std::pair(w.more, w.moreParts)}) {
            QList<int> found;
            for (const QRegularExpressionMatch &m : anyPart.globalMatch(words))
                found << m.captured(1).toInt();
            std::sort(found.begin(), found.end());
            QList<int> expected;
            for (int i = 1; i <= parts.size(); ++i)
                expected << i;
            EXPECT_EQ(found, expected) << words.toStdString();
        }
    }
    buttons.removeDuplicates();
    EXPECT_EQ(buttons.size(), said::allWords().size()) << "an action with two entries";
}

namespace {

using said::Part;

// How a document writes a part of the words.
using Notation = QString (*)(Part);

// The grid's rows of people, as the documents write them.
QString gridRows = QStringLiteral("9");

QString readmePart(Part p)
{
    switch (p) {
    case Part::Places: return QStringLiteral("N");
    case Part::Count: return QStringLiteral("K");
    case Part::Month: return QStringLiteral("M");
    case Part::Person: return QStringLiteral("*surname name*");
    case Part::Sign: return QStringLiteral("*sign*");
    case Part::Day: return QStringLiteral("*day*");
    case Part::BirthMonth: return QStringLiteral("*month*");
    case Part::Year: return QStringLiteral("*year*");
    case Part::GridRows: return gridRows;
    case Part::People: return QStringLiteral("N");
    }
    return {};
}

QString italic(const QString &s)
{
    return "\\fI" + s + "\\fP";
}

QString manPart(Part p)
{
    switch (p) {
    case Part::Person: return italic(QStringLiteral("surname name"));
    case Part::Sign: return italic(QStringLiteral("sign"));
    case Part::Day: return italic(QStringLiteral("day"));
    case Part::BirthMonth: return italic(QStringLiteral("month"));
    case Part::Year: return italic(QStringLiteral("year"));
    case Part::GridRows: return gridRows;
    default: return italic(readmePart(p));
    }
}

QString russianManPart(Part p)
{
    switch (p) {
    case Part::Person: return italic(QStringLiteral("фамилия имя"));
    case Part::Sign: return italic(QStringLiteral("знак"));
    case Part::Day: return italic(QStringLiteral("число"));
    case Part::BirthMonth: return italic(QStringLiteral("месяц"));
    case Part::Year: return italic(QStringLiteral("год"));
    default: return manPart(p);
    }
}

// The words as a document writes them, each part in its notation.
QString written(const QString &words, const QList<Part> &parts, Notation notation)
{
    QString out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == u'%' && i + 1 < words.size() && words[i + 1].isDigit()) {
            out += notation(parts.at(words[i + 1].digitValue() - 1));
            ++i;
        } else {
            out += words[i];
        }
    }
    return out;
}

// What a document says an action says: its words, then its more words.
QStringList writtenSaid(const said::Words &w, Notation notation)
{
    QStringList said{written(w.words, w.parts, notation)};
    if (!w.more.isEmpty())
        said << written(w.more, w.moreParts, notation);
    return said;
}

QStringList documentLines(const QString &relative)
{
    QFile file(QStringLiteral(ZODIAC_SOURCE_DIR "/") + relative);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// The quoted texts of a passage, in order: "…" and «…».
QStringList quoted(const QString &passage)
{
    static const QRegularExpression quote(QStringLiteral("\"([^\"]*)\"|«([^»]*)»"));
    QStringList found;
    for (const QRegularExpressionMatch &m : quote.globalMatch(passage))
        found << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    return found;
}

// The lines from the first that starts with start to the first after it
// that holds end, joined by spaces; empty where either is missing.
QString passage(const QStringList &lines, const QString &start, const QString &end)
{
    const auto from = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
        return l.trimmed().startsWith(start);
    });
    QStringList joined;
    for (auto it = from; it != lines.end(); ++it) {
        joined << it->trimmed();
        if (it->contains(end))
            return joined.join(u' ');
    }
    return {};
}

// The arguments of a manual page's request line, as troff splits them.
QStringList requestArguments(const QString &line)
{
    QStringList args;
    QString arg;
    bool inQuotes = false, any = false;
    for (const QChar ch : line) {
        if (ch == u'"') {
            inQuotes = !inQuotes;
            any = true;
        } else if (ch == u' ' && !inQuotes) {
            if (any)
                args << arg;
            arg.clear();
            any = false;
        } else {
            arg += ch;
            any = true;
        }
    }
    if (any)
        args << arg;
    return args;
}

// What a manual page's passage sets in bold, in order: .B's text, and every
// other argument of .BR and .RB.
QStringList boldIn(const QStringList &lines, const QString &start, const QString &end)
{
    const auto from = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(start); });
    QStringList bold;
    for (auto it = from; it != lines.end(); ++it) {
        QStringList args = requestArguments(*it);
        const QString request = args.isEmpty() ? QString() : args.takeFirst();
        if (request == u".B") {
            bold << args.join(u' ');
        } else if (request == u".BR" || request == u".RB") {
            for (qsizetype i = request == u".BR" ? 0 : 1; i < args.size(); i += 2)
                bold << args[i];
        }
        if (it->contains(end))
            break;
    }
    return bold;
}

// The manual page's list of what each action says: its caption in bold,
// then what it says.
QList<std::pair<QString, QStringList>> manualWords(const QStringList &lines, const QString &start)
{
    QList<std::pair<QString, QStringList>> entries;
    auto it = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(start); });
    it = std::find(it, lines.end(), QStringLiteral(".RS 2"));
    for (; it != lines.end() && *it != u".RE"; ++it) {
        if (*it != u".TP" || it + 1 == lines.end())
            continue;
        const QStringList caption = requestArguments(*++it);
        QString text;
        while (it + 1 != lines.end() && !it[1].startsWith(u'.'))
            text += *++it + u' ';
        entries.append({caption.mid(1).join(u' '), quoted(text)});
    }
    return entries;
}

}  // namespace

// The documents as they stand beside the program.
class DocumentsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        gridRows = QString::number(form->StringGrid1->rowTotal() - 1);
    }

    const QStringList readme = documentLines(QStringLiteral("README.md"));
    const QStringList manual = documentLines(QStringLiteral("man/zodiac.1"));
    const QStringList russianManual = documentLines(QStringLiteral("man/ru/zodiac.1"));
};

TEST_F(DocumentsTest, TheReadmeAndTheManualPagesSayWhatEachActionSays)
{
    ASSERT_FALSE(readme.isEmpty() || manual.isEmpty() || russianManual.isEmpty()) << "the documents, read";
    const QList<said::Words> &all = said::allWords();

    // The README's table, one row an action, in the program's order.
    auto row = std::find(readme.begin(), readme.end(), QStringLiteral("  | action | said |"));
    ASSERT_NE(row, readme.end()) << "the README's table of what each action says";
    row += 2;
    for (const said::Words &w : all) {
        SCOPED_TRACE(w.button);
        ASSERT_TRUE(row != readme.end() && row->trimmed().startsWith(u'|')) << "the README's table ends early";
        const QStringList cells = row->split(u'|');
        ASSERT_EQ(cells.size(), 4) << row->toStdString();
        EXPECT_EQ(quoted(cells[2]), writtenSaid(w, readmePart)) << "README: " << row->toStdString();
        ++row;
    }
    EXPECT_FALSE(row != readme.end() && row->trimmed().startsWith(u'|'))
        << "the README's table says more than the program: " << row->toStdString();

    // Each manual page's list, by the action's caption, in the same order.
    for (const auto &[lines, start, notation] :
         {std::tuple(manual, QStringLiteral("An action that succeeds"), Notation(manPart)),
          std::tuple(russianManual, QStringLiteral("Действие, которое прошло"), Notation(russianManPart))}) {
        const auto entries = manualWords(lines, start);
        SCOPED_TRACE(start.toStdString());
        ASSERT_EQ(entries.size(), all.size()) << "the manual page's entries";
        for (qsizetype i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(all[i].button);
            EXPECT_EQ(entries[i].first, formControl(QString::fromLatin1(all[i].button)).caption);
            EXPECT_EQ(entries[i].second, writtenSaid(all[i], notation));
        }
    }
}

TEST_F(DocumentsTest, TheReadmeAndTheManualPagesGiveTheTabOrder)
{
    // Each stop by the name a screen reader says, less a label's colon.
    QStringList ring;
    for (const QString &name : tabRing()) {
        QString said = formControl(name).accessibleName;
        if (said.endsWith(u':'))
            said.chop(1);
        ring << said;
    }
    ASSERT_FALSE(ring.isEmpty());
    const QStringList inReadme =
        quoted(passage(readme, QStringLiteral("- **Tab order.**"), QStringLiteral("Shift+Tab goes back")));
    const QStringList inManual =
        boldIn(manual, QStringLiteral("Tab goes through"), QStringLiteral("Shift+Tab goes back"));
    const QStringList inRussianManual =
        boldIn(russianManual, QStringLiteral("Tab проходит"), QStringLiteral("Shift+Tab идёт обратно"));
    EXPECT_EQ(inReadme, ring) << "README";
    EXPECT_EQ(inManual, ring) << "man/zodiac.1";
    EXPECT_EQ(inRussianManual, ring) << "man/ru/zodiac.1";
}
