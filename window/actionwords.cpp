/*
 * Builds the sentences that report an action's success. One static table holds the templates, the
 * functions below pick a row by its Action value and fill in the parts, and allWords() hands out
 * the same table. Output and Find add a second sentence when there are more people than the grid
 * shows.
 */
#include "window/actionwords.h"

namespace said {

namespace {

// Each action's place in the table below.
enum Action { Apply, Add, Output, Sort, Find, ClearInputs, ClearTable, Delete, Write, Create, Load };

using P = Part;

// The rows must stand in the order of Action, which is used as the index: Find is 4, so it takes
// the fifth row, Button5. A row moved or inserted without its enumerator makes actions speak each
// other's words.
const QList<Words> &table()
{
    static const QList<Words> words = {
        {"Button1", QStringLiteral("Мест в базе данных: %1."), {P::Places}, {}, {}},
        {"Button2", QStringLiteral("Добавлен: %1. Занято мест: %2 из %3."), {P::Person, P::Count, P::Places}, {}, {}},
        {"Button4", QStringLiteral("Выведено в таблицу людей: %1."), {P::Count},
         QStringLiteral("В таблице первые %1 из %2."), {P::GridRows, P::People}},
        {"Button6", QStringLiteral("Массив отсортирован по знакам зодиака."), {}, {}, {}},
        {"Button5", QStringLiteral("Родившихся в месяце %1 найдено: %2."), {P::Month, P::Count},
         QStringLiteral("В таблице первые %1."), {P::GridRows}},
        {"Button7", QStringLiteral("Поля ввода очищены."), {}, {}, {}},
        {"Button9", QStringLiteral("Таблица очищена."), {}, {}, {}},
        {"Button10", QStringLiteral("База данных удалена."), {}, {}, {}},
        {"Button3", QStringLiteral("Записан в текстовый файл f1.txt: %1."), {P::Person}, {}, {}},
        {"Button11", QStringLiteral("Типизированный файл f2.txt создан, записей в нём: %1."), {P::Count}, {}, {}},
        {"Button12", QStringLiteral("Введены тестовые данные: %1, %2, %3.%4.%5."),
         {P::Person, P::Sign, P::Day, P::BirthMonth, P::Year}, {}, {}},
    };
    return words;
}

const QString &words(Action a)
{
    return table()[a].words;
}

const QString &more(Action a)
{
    return table()[a].more;
}

QString n(std::int64_t value)
{
    // The arg overload that fills several parts in one pass takes strings, so numbers become text
    // first.
    return QString::number(value);
}

}  // namespace

const QList<Words> &allWords()
{
    return table();
}

QString person(const QString &famil, const QString &name)
{
    // Trimming removes the joining space when one name is empty; two blank names leave nothing,
    // and the fallback is said.
    const QString both = (famil + u' ' + name).trimmed();
    return both.isEmpty() ? QStringLiteral("без фамилии и имени") : both;
}

QString apply(std::int32_t places)
{
    return words(Apply).arg(n(places));
}

QString add(const QString &person, std::int32_t taken, std::int32_t places)
{
    return words(Add).arg(person, n(taken), n(places));
}

QString output(std::int32_t shown, std::int32_t people)
{
    QString said = words(Output).arg(n(shown));
    // With 20 shown of 35 people both sentences are said; with 20 of 20 only the first.
    if (people > shown)
        said += u' ' + more(Output).arg(n(shown), n(people));
    return said;
}

QString sort()
{
    return words(Sort);
}

QString find(std::int32_t month, std::int32_t found, std::int32_t gridRows)
{
    QString said = words(Find).arg(n(month), n(found));
    // The first sentence gives the full number found, so the second is needed only above gridRows:
    // 21 found with 20 rows adds it, 20 does not.
    if (found > gridRows)
        said += u' ' + more(Find).arg(n(gridRows));
    return said;
}

QString clearInputs()
{
    return words(ClearInputs);
}

QString clearTable()
{
    return words(ClearTable);
}

QString deleteBase()
{
    return words(Delete);
}

QString write(const QString &person)
{
    return words(Write).arg(person);
}

QString create(std::int64_t records)
{
    return words(Create).arg(n(records));
}

QString load(const QString &person, const QString &sign, const QString &day, const QString &month,
             const QString &year)
{
    // The date parts are strings and are inserted as given, with no check or padding.
    return words(Load).arg(person, sign, day, month, year);
}

}  // namespace said
