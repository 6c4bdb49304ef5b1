#pragma once
// What each action that succeeds with no box tells a screen reader, in
// words nobody sees. The words are kept here once, in the order the README
// and the manual pages list them; a test holds those lists to this one.
//
// A part that changes is %1, %2... in the words, filled in one pass (QString's
// arg with all the parts at once), so that a person's text is never read as
// a part: a surname "%1" is said as "%1".

#include <QList>
#include <QString>
#include <cstdint>

namespace said {

// What a part of the words stands for.
enum class Part {
    Places,      // the table's places
    Count,       // people or records counted
    Month,       // the month Find looked for
    Person,      // surname and first name (person())
    Sign,        // the sign in its field
    Day,         // the day, month and year of birth in their fields
    BirthMonth,
    Year,
    GridRows,    // the people the grid shows at most
    People,      // the people in the table
};

struct Words {
    const char *button;   // the action's button, by its name in the form
    QString words;        // said on success
    QList<Part> parts;    // what its %1, %2... stand for
    QString more;         // said after the words where the grid cannot show
    QList<Part> moreParts;  // all the people they count; empty for none
};

// Every action's words, Apply first.
const QList<Words> &allWords();

// A person as the words name them: surname and first name, or that there
// are none.
QString person(const QString &famil, const QString &name);

QString apply(std::int32_t places);
QString add(const QString &person, std::int32_t taken, std::int32_t places);
// shown of people are in the grid.
QString output(std::int32_t shown, std::int32_t people);
QString sort();
// found in month, of whom the grid shows gridRows at most.
QString find(std::int32_t month, std::int32_t found, std::int32_t gridRows);
QString clearInputs();
QString clearTable();
QString deleteBase();
QString write(const QString &person);
QString create(std::int64_t records);
QString load(const QString &person, const QString &sign, const QString &day, const QString &month,
             const QString &year);

}  // namespace said
