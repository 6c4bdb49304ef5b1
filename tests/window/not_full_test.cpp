// Sort and Find on tables that are not full, followed by Add and Output:
// whatever the order of presses, every person added to the current array is
// kept and shown. Each sequence runs through the real buttons beside a small
// model of the table, which says what Output and Find must show.

#include "window_fixture.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The order of the twelve signs and the never-filled slots' text by their
// Windows-1251 bytes.
const QStringList signOrder{"Близнецы", "Весы",    "Водолей", "Дева",     "Козерог", "Лев",   "Не определено",
                            "Овен",     "Рак",     "Рыбы",    "Скорпион", "Стрелец", "Телец"};

const std::vector<std::pair<QString, Person>> people{
    {"A", {"Тарасов", "Иван", "Телец", "1990", "3", "1"}},
    {"B", {"Борисов", "Пётр", "Близнецы", "1985", "5", "2"}},
    {"C", {"Олегов", "Олег", "Овен", "1970", "7", "3"}},
    {"D", {"Львов", "Лев", "Лев", "2001", "3", "4"}},
    {"E", {"Девина", "Анна", "Дева", "1999", "3", "5"}},
    {"F", {"Бобров", "Борис", "Близнецы", "1960", "0", "6"}},  // month refused: stays 0
};

const Person &personNamed(const QString &key)
{
    return std::find_if(people.begin(), people.end(), [&](const auto &p) { return p.first == key; })->second;
}

// What a slot shows: a person, or nothing for a never-filled slot.
using Slot = std::optional<Person>;

QString signOf(const Slot &s) { return s ? s->sign : notDefined; }
int monthOf(const Slot &s) { return s ? s->month.toInt() : 0; }

QStringList shownRow(const Slot &s)
{
    return s ? QStringList{s->famil, s->name, s->sign, s->year, s->month, s->day} : defaultRow;
}

struct Sequence {
    const char *name;
    QStringList steps;  // "apply N", "add X", "sort", "find M", "delete"
};

void PrintTo(const Sequence &s, std::ostream *os) { *os << s.name; }

const Sequence sequences[] = {
    {"SortThenAdd", {"apply 3", "add A", "add B", "sort", "add C"}},
    {"FindNoneThenAdd", {"apply 5", "add A", "add B", "add C", "find 0", "add D"}},
    {"FindThreeThenAdd", {"apply 6", "add B", "add A", "add C", "add D", "find 3", "add E"}},
    {"FindOutOfRangeThenAdd", {"apply 4", "add A", "add B", "find 13", "add C", "find -1", "add D"}},
    {"FindThenSortThenAdd", {"apply 6", "add A", "add B", "add D", "find 3", "sort", "add C", "sort", "add E"}},
    {"RefusedMonthIsFoundByZero", {"apply 5", "add A", "add F", "add B", "find 0", "add C", "find 0"}},
    {"SecondApplyThenSort", {"apply 5", "add A", "add B", "apply 5", "add C", "sort", "add D"}},
    {"SecondApplyThenFindZero", {"apply 5", "add A", "add B", "apply 6", "add C", "find 0", "add D", "sort", "add E"}},
    {"SecondApplyThenFindThree", {"apply 4", "add A", "apply 6", "add D", "find 3", "add B", "find 3", "add E"}},
    {"DeleteApplyThenSort", {"apply 3", "add A", "add B", "delete", "apply 6", "add C", "sort", "add D", "sort"}},
    {"DeleteApplyThenFind", {"apply 3", "add A", "delete", "apply 5", "add D", "find 0", "add E", "find 3", "add B"}},
};

class NotFullTest : public WindowTest, public ::testing::WithParamInterface<Sequence> {
protected:
    void pressFind(int month)
    {
        type(form->Edit7, QString::number(month));
        press(form->Button5);
    }

    // Model of the current array and of the people added to it.
    std::vector<Slot> model;
    int kol = 0;
    int filled() const { return std::min<int>(kol, int(model.size())); }
};

}  // namespace

TEST_P(NotFullTest, EveryPersonAddedIsKeptAndShown)
{
    for (const QString &step : GetParam().steps) {
        SCOPED_TRACE(step.toStdString());
        const QStringList words = step.split(u' ');
        const QString &what = words[0];
        if (what == "apply") {
            apply(words[1]);
            model.assign(words[1].toInt(), Slot{});
        } else if (what == "delete") {
            press(form->Button10);
            model.clear();
        } else if (what == "add") {
            add(personNamed(words[1]));
            model[kol++] = personNamed(words[1]);
        } else if (what == "sort") {
            press(form->Button6);
            std::stable_sort(model.begin(), model.begin() + filled(), [](const Slot &a, const Slot &b) {
                return signOrder.indexOf(signOf(a)) < signOrder.indexOf(signOf(b));
            });
        } else if (what == "find") {
            const int month = words[1].toInt();
            pressFind(month);
            const auto matches = std::stable_partition(model.begin(), model.begin() + filled(),
                                                       [month](const Slot &s) { return monthOf(s) == month; });
            const int found = int(matches - model.begin());
            // The matches first, then a blank row for each other person counted.
            for (int r = 1; r <= kol; ++r)
                EXPECT_EQ(row(r), r <= found ? shownRow(model[r - 1]) : blankRow(" ")) << "row " << r;
        }
        ASSERT_TRUE(boxes.messages.isEmpty() && boxes.errors.isEmpty());
    }

    ASSERT_EQ(form->Kol, kol);
    press(form->Button4);
    for (int r = 1; r <= filled(); ++r)
        EXPECT_EQ(row(r), shownRow(model[r - 1])) << "row " << r;
    // Said plainly: nobody added to this array is missing from the grid.
    for (const Slot &s : model) {
        if (!s)
            continue;
        bool seen = false;
        for (int r = 1; r <= filled(); ++r)
            seen = seen || row(r) == shownRow(s);
        EXPECT_TRUE(seen) << s->famil.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, NotFullTest, ::testing::ValuesIn(sequences),
                         [](const ::testing::TestParamInfo<Sequence> &info) { return std::string(info.param.name); });
