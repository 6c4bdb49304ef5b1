#include "person/Unit_mas.h"

#include "rtl/cp1251.h"
#include "rtl/errors.h"
#include "rtl/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using PersonRef = ChZnak::PersonRef;

PersonRef person(const QString &sign, std::int32_t month = 0)
{
    auto p = std::make_shared<Tznak>();
    p->setZnak(sign);
    p->setMesac(month);
    return p;
}

// The same persons, each told apart by its year: person i is born in year
// i + 1.
std::vector<PersonRef> tagged(const std::vector<QString> &signs, const std::vector<int> &months = {})
{
    std::vector<PersonRef> out;
    for (std::size_t i = 0; i < signs.size(); ++i) {
        const int month = i < months.size() ? months[i] : 0;
        out.push_back(signs[i].isNull() ? std::make_shared<Tznak>() : person(signs[i], month));
        out.back()->god = std::uint16_t(i + 1);
    }
    return out;
}

// An array whose slots hold the given persons, in order.
std::unique_ptr<ChZnak> arrayOf(const std::vector<PersonRef> &people)
{
    auto a = ChZnak::createMas(std::int32_t(people.size()));
    for (std::size_t i = 0; i < people.size(); ++i)
        a->setZnak(people[i], std::int32_t(i));
    return a;
}

// The years of the slots' persons: which person stands where.
std::vector<int> slotsOf(const ChZnak &a)
{
    std::vector<int> out;
    for (std::int32_t i = 0; i < a.length(); ++i)
        out.push_back(a.oz_God(i));
    return out;
}

std::vector<int> years(std::initializer_list<int> order)
{
    std::vector<int> out;
    for (int i : order)
        out.push_back(i + 1);
    return out;
}

TEST(ChZnak, CreateMasMakesDefaultPersons)
{
    const auto a = ChZnak::createMas(3);
    ASSERT_EQ(a->length(), 3);
    EXPECT_EQ(a->kl, 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a->oz_Famil(i), u"Не определено");
        EXPECT_EQ(a->oz_Name(i), u"Не определено");
        EXPECT_EQ(a->oz_Znak(i), u"Не определено");
        EXPECT_EQ(a->oz_God(i), 0);
        EXPECT_EQ(a->oz_Mesac(i), 0);
        EXPECT_EQ(a->oz_Date(i), 0);
    }
}

// Filling one slot leaves every other slot a default person, whatever order
// the slots were put in before.
TEST(ChZnak, AddToMasAfterReorderingWritesOnlyItsSlot)
{
    auto a = ChZnak::createMas(3);
    QString msg;
    a->add_to_mas(QStringLiteral("первый"), QString(), QStringLiteral("близнецы"), 1, 2, 3, msg);  // slot 2
    a->sort_Znak();  // Близнецы to slot 0
    EXPECT_EQ(a->oz_Famil(0), u"Первый");
    a->add_to_mas(QStringLiteral("второй"), QString(), QStringLiteral("лев"), 4, 5, 6, msg);  // slot 1
    EXPECT_EQ(a->oz_Famil(0), u"Первый");
    EXPECT_EQ(a->oz_Famil(1), u"Второй");
    EXPECT_EQ(a->oz_Famil(2), u"Не определено");
    EXPECT_EQ(a->oz_God(2), 0);
    a->add_to_mas(QStringLiteral("третий"), QString(), QString(), 7, 8, 9, msg);  // slot 0, written in place
    EXPECT_EQ(a->oz_Famil(0), u"Третий");
    EXPECT_EQ(a->oz_God(0), 7);
    EXPECT_EQ(a->oz_Famil(1), u"Второй");
    EXPECT_EQ(a->oz_Znak(2), u"Не определено");
    // A new array is untouched by what the old one was given.
    const auto b = ChZnak::createMas(2);
    EXPECT_EQ(b->oz_Famil(0), u"Не определено");
    EXPECT_EQ(b->oz_Znak(1), u"Не определено");
    EXPECT_EQ(b->oz_Date(1), 0);
    EXPECT_EQ(Tznak().getFamil(), u"Не определено");
}

TEST(ChZnak, EmptyArrays)
{
    for (std::int32_t n : {0, -3, INT32_MIN}) {
        auto a = ChZnak::createMas(n);
        EXPECT_EQ(a->length(), 0);
        EXPECT_EQ(a->kl, n);
        QString msg = QStringLiteral("x");
        a->add_to_mas(QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в"), 1, 2, 3, msg);
        EXPECT_EQ(msg, u"Массив уже заполнен");
        EXPECT_EQ(a->kl, n);
        a->sort_Znak();
        std::int32_t k = 42;
        a->poisk_array(0, k);
        EXPECT_EQ(k, -1);
        EXPECT_EQ(a->oz_Famil(0), QString());
        a->setZnak(person(QStringLiteral("Лев")), 0);
        EXPECT_EQ(a->length(), 0);
        ChZnak::dest(a);
        EXPECT_EQ(a, nullptr);
    }
}

TEST(ChZnak, AddToMasFillsFromTheEnd)
{
    auto a = ChZnak::createMas(3);
    const char16_t *names[] = {u"первый", u"второй", u"третий"};
    for (int call = 0; call < 3; ++call) {
        QString msg = QStringLiteral("untouched");
        a->add_to_mas(QString::fromUtf16(names[call]), QStringLiteral("имя"), QStringLiteral("лев"), 2000 + call,
                      call + 1, 10 + call, msg);
        EXPECT_EQ(msg, u"untouched");
        EXPECT_EQ(a->kl, 2 - call);
    }
    EXPECT_EQ(a->oz_Famil(2), u"Первый");
    EXPECT_EQ(a->oz_Famil(1), u"Второй");
    EXPECT_EQ(a->oz_Famil(0), u"Третий");
    EXPECT_EQ(a->oz_Znak(0), u"Лев");
    EXPECT_EQ(a->oz_God(2), 2000);
    EXPECT_EQ(a->oz_Mesac(1), 2);
    EXPECT_EQ(a->oz_Date(0), 12);

    QString msg;
    a->add_to_mas(QStringLiteral("четвертый"), QString(), QString(), 1, 1, 1, msg);
    EXPECT_EQ(msg, u"Массив уже заполнен");
    EXPECT_EQ(a->kl, 0);
    EXPECT_EQ(a->oz_Famil(0), u"Третий");
    EXPECT_EQ(a->oz_God(0), 2002);
}

TEST(ChZnak, AddToMasSkipsTheSettersTests)
{
    auto a = ChZnak::createMas(1);
    QString msg;
    a->add_to_mas(QString(), QString(60, QChar(u'Щ')), QStringLiteral("中"), -1, 0, 65536, msg);
    EXPECT_EQ(a->oz_Famil(0), QString());
    EXPECT_EQ(a->oz_Name(0), QStringLiteral("Щ") + QString(29, QChar(u'щ')));
    EXPECT_EQ(a->oz_Znak(0), u"?");
    EXPECT_EQ(a->oz_God(0), 65535);
    EXPECT_EQ(a->oz_Mesac(0), 0);
    EXPECT_EQ(a->oz_Date(0), 0);
    EXPECT_TRUE(msg.isNull());
}

TEST(ChZnak, SetZnakSharesThePerson)
{
    auto a = ChZnak::createMas(3);
    PersonRef chel = std::make_shared<Tznak>();
    chel->setFamil(QStringLiteral("петров"));
    a->setZnak(chel, 2);
    EXPECT_EQ(a->oz_Famil(2), u"Петров");
    chel->setFamil(QStringLiteral("сидоров"));
    EXPECT_EQ(a->oz_Famil(2), u"Сидоров");
    EXPECT_EQ(a->oz_Famil(1), u"Не определено");
    // add_to_mas writes the shared person in place; the caller sees it.
    QString msg;
    a->add_to_mas(QStringLiteral("кузнецов"), QString(), QString(), 1, 1, 1, msg);
    EXPECT_EQ(chel->getFamil(), u"Кузнецов");
}

TEST(ChZnak, PersonsLiveExactlyAsLongAsSomeoneRefersToThem)
{
    auto a = ChZnak::createMas(4);
    std::weak_ptr<Tznak> first, second;
    {
        PersonRef p = person(QStringLiteral("Овен"));
        first = p;
        a->setZnak(p, 0);
        a->setZnak(p, 1);
        a->setZnak(p, 1);  // the same person again changes nothing
    }
    EXPECT_FALSE(first.expired());  // the slots keep it
    EXPECT_EQ(a->oz_Znak(1), u"Овен");
    PersonRef q = person(QStringLiteral("Лев"));
    second = q;
    a->setZnak(q, 0);
    EXPECT_FALSE(first.expired());  // slot 1 still refers to it
    a->setZnak(q, 1);
    EXPECT_TRUE(first.expired());
    a->sort_Znak();
    std::int32_t k = 0;
    a->poisk_array(0, k);
    ChZnak::dest(a);
    ASSERT_FALSE(second.expired());  // the caller's reference outlives the array
    EXPECT_EQ(q->getZnak(), u"Лев");
    q.reset();
    EXPECT_TRUE(second.expired());
}

TEST(ChZnak, IndexOutsideTheListTouchesNothing)
{
    const auto people = tagged({QStringLiteral("Овен"), QStringLiteral("Лев"), QStringLiteral("Рак")});
    auto a = arrayOf(people);
    const auto before = slotsOf(*a);
    PersonRef p = person(QStringLiteral("Рак"));
    for (std::int32_t i : {-1, 3, 4, 1000000, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(a->oz_Famil(i), QString());
        EXPECT_EQ(a->oz_Name(i), QString());
        EXPECT_EQ(a->oz_Znak(i), QString());
        EXPECT_EQ(a->oz_God(i), 0);
        EXPECT_EQ(a->oz_Mesac(i), 0);
        EXPECT_EQ(a->oz_Date(i), 0);
        a->setZnak(p, i);
    }
    a->setZnak(PersonRef(), 1);
    EXPECT_EQ(slotsOf(*a), before);
    EXPECT_EQ(p.use_count(), 1);
}

const char16_t *const kSignsInOrder[] = {
    u"Близнецы", u"Весы", u"Водолей", u"Дева", u"Козерог", u"Лев", u"Не определено",
    u"Овен", u"Рак", u"Рыбы", u"Скорпион", u"Стрелец", u"Телец",
};

TEST(ChZnak, SortOrdersTheTwelveSignsAndTheDefault)
{
    // Given from the last to the first, and the default as a never-filled
    // slot.
    auto a = ChZnak::createMas(13);
    for (int i = 12; i >= 0; --i) {
        if (i != 6)
            a->setZnak(person(QString::fromUtf16(kSignsInOrder[i])), 12 - i);
    }
    a->sort_Znak();
    for (std::int32_t i = 0; i < 13; ++i)
        EXPECT_EQ(a->oz_Znak(i), QString::fromUtf16(kSignsInOrder[i])) << i;
}

TEST(ChZnak, SortIsStableAndIdempotent)
{
    // Телец, Близнецы and three never-filled slots.
    auto a = ChZnak::createMas(5);
    const auto people = tagged({QStringLiteral("Телец"), QStringLiteral("Близнецы")});
    a->setZnak(people[0], 0);
    a->setZnak(people[1], 1);
    for (int round = 0; round < 2; ++round) {
        a->sort_Znak();
        EXPECT_EQ(slotsOf(*a), (std::vector<int>{2, 0, 0, 0, 1}));
        EXPECT_EQ(a->oz_Znak(2), u"Не определено");
    }

    // A person whose sign reads like the default stays among the never-filled
    // slots in its place.
    auto b = ChZnak::createMas(5);
    const auto same = tagged({QStringLiteral("Рак"), QString(), QStringLiteral("Лев"), QStringLiteral("Рак")});
    b->setZnak(same[0], 0);
    b->setZnak(same[1], 2);
    b->setZnak(same[2], 3);
    b->setZnak(same[3], 4);
    b->sort_Znak();
    EXPECT_EQ(slotsOf(*b), (std::vector<int>{3, 0, 2, 1, 4}));
}

TEST(ChZnak, SortComparesUnsignedBytesShorterFirst)
{
    // "Z" (0x5A) before "Я" (0xDF): a signed comparison would put Я first.
    auto a = arrayOf(tagged({QStringLiteral("Я"), QStringLiteral("Рака"), QStringLiteral("Z"), QStringLiteral("Рак"),
                             QStringLiteral(" ")}));
    a->sort_Znak();
    EXPECT_EQ(slotsOf(*a), years({4, 2, 3, 1, 0}));
}

struct PoiskCase {
    std::vector<int> months;
    std::int32_t seek;
    std::vector<int> order;
    std::int32_t k;
};

TEST(ChZnak, PoiskArrayMovesMatchesToTheFront)
{
    const PoiskCase cases[] = {
        {{3, 5, 3}, 3, {0, 2, 1}, 1},
        {{5, 3, 5, 3, 5}, 3, {1, 3, 0, 2, 4}, 1},
        {{5, 3, 5, 3, 5}, 4, {0, 1, 2, 3, 4}, -1},
        {{5, 3, 5, 3, 5}, -1, {0, 1, 2, 3, 4}, -1},
        {{5, 3, 5, 3, 5}, 70000, {0, 1, 2, 3, 4}, -1},
        {{5, 3, 5, 3, 5}, 65536 + 3, {0, 1, 2, 3, 4}, -1},
        {{3, 3, 3}, 3, {0, 1, 2}, 2},
        {{1, 2, 1, 2, 1, 2}, 2, {1, 3, 5, 0, 2, 4}, 2},
        {{1}, 1, {0}, 0},
    };
    for (const auto &c : cases) {
        auto a = arrayOf(tagged(std::vector<QString>(c.months.size(), QStringLiteral("Лев")), c.months));
        std::int32_t k = 1234;
        a->poisk_array(c.seek, k);
        std::vector<int> want;
        for (int i : c.order)
            want.push_back(i + 1);
        EXPECT_EQ(slotsOf(*a), want) << c.seek;
        EXPECT_EQ(k, c.k) << c.seek;
    }
}

TEST(ChZnak, PoiskArrayMonthZeroOnANewArrayMatchesAll)
{
    auto a = ChZnak::createMas(4);
    std::int32_t k = 0;
    a->poisk_array(0, k);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(a->oz_Znak(3), u"Не определено");
    // 65536 is not month 0, even though its low 16 bits are.
    a->poisk_array(65536, k);
    EXPECT_EQ(k, -1);
}

// A slot as the readers show it, its sign as the stored bytes.
struct Slot {
    std::string sign;
    int month;
    int who;  // the person's year and day: 0 for a never-filled slot, else its own
    bool operator==(const Slot &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Slot &s)
{
    return out << s.who << '/' << s.month;
}

std::vector<Slot> slotsIn(const ChZnak &a)
{
    std::vector<Slot> out;
    for (std::int32_t i = 0; i < a.length(); ++i)
        out.push_back({rtl::toCp1251(a.oz_Znak(i)).toStdString(), a.oz_Mesac(i), a.oz_God(i) << 16 | a.oz_Date(i)});
    return out;
}

// What the reorderings must give: the library's stable sort and partition of
// slots 0 to min(count, L) - 1, the others where they were.
std::vector<Slot> sortedPrefix(std::vector<Slot> s, std::int32_t count)
{
    const auto end = s.begin() + std::clamp<std::int32_t>(count, 0, std::int32_t(s.size()));
    std::stable_sort(s.begin(), end, [](const Slot &a, const Slot &b) {
        return std::string_view(a.sign) < std::string_view(b.sign);  // unsigned bytes, shorter first
    });
    return s;
}

std::vector<Slot> partitionedPrefix(std::vector<Slot> s, std::int32_t month, std::int32_t count, std::int32_t &k)
{
    const auto end = s.begin() + std::clamp<std::int32_t>(count, 0, std::int32_t(s.size()));
    k = std::int32_t(std::stable_partition(s.begin(), end, [month](const Slot &x) { return x.month == month; })
                     - s.begin()) - 1;
    return s;
}

// Random tables: the window's signs and the default, signs that begin one
// another down to the empty one, bytes on both sides of 0x80 and signs that
// Windows-1251 lacks; slots filled by add_to_mas, persons stored by setZnak
// (some in two slots, some whose setters refused the sign or the month),
// and never-filled slots.
class RandomTable {
public:
    RandomTable(std::uint32_t seed, int n) : rng_(seed), array_(ChZnak::createMas(n))
    {
        if (n == 0)
            return;
        const int filled = int(rng_() % std::uint32_t(n + 1));
        QString msg;
        for (int i = 0; i < filled; ++i) {
            const int who = next();
            array_->add_to_mas(QStringLiteral("ф"), QStringLiteral("и"), sign(), who >> 16, month(), who & 0xFFFF, msg);
        }
        PersonRef last;
        for (int i = 0; i < n / 3; ++i) {
            PersonRef p = rng_() % 5 == 0 && last ? last : std::make_shared<Tznak>();
            if (p != last) {
                p->setZnak(rng_() % 8 == 0 ? QString() : sign());
                p->setMesac(rng_() % 8 == 0 ? -int(rng_() % 3) : month());
                const int who = next();
                p->god = std::uint16_t(who >> 16);
                p->date = std::uint16_t(who & 0xFFFF);
            }
            array_->setZnak(p, std::int32_t(rng_() % std::uint32_t(n)));
            last = p;
        }
    }

    ChZnak &array() { return *array_; }

private:
    QString sign()
    {
        static const char16_t *const extra[] = {u"Рака", u"Ра", u"Z", u"Я", u" ", u"", u"中", u"\u007F\u0402",
                                                u"не определено"};
        const std::size_t pick = rng_() % (std::size(kSignsInOrder) + std::size(extra));
        const std::size_t listed = std::size(kSignsInOrder);
        return QString::fromUtf16(pick < listed ? kSignsInOrder[pick] : extra[pick - listed]);
    }
    int month() { return int(rng_() % 4); }
    int next() { return ++who_ << 16 | int(rng_() % 65536); }  // one year each, so never 0

    std::mt19937 rng_;
    std::unique_ptr<ChZnak> array_;
    int who_ = 0;
};

TEST(ChZnak, ReorderingsEqualTheLibrarysStableSortAndPartition)
{
    std::mt19937 rng(20261215);
    for (int round = 0; round < 400; ++round) {
        const int n = int(rng() % 60);
        RandomTable table(rng(), n);
        ChZnak &a = table.array();
        const auto before = slotsIn(a);
        a.sort_Znak();
        const auto sorted = slotsIn(a);
        ASSERT_EQ(sorted, sortedPrefix(before, n)) << "round " << round;

        const std::int32_t seek = std::int32_t(rng() % 5);
        std::int32_t k = 99, want = 0;
        a.poisk_array(seek, k);
        ASSERT_EQ(slotsIn(a), partitionedPrefix(sorted, seek, n, want)) << "round " << round;
        ASSERT_EQ(k, want) << "round " << round;
    }
}

// Over the first `count` slots only, as the window asks for the people it
// has stored: the slots after them keep their place, people or not.
TEST(ChZnak, ReorderingsOfTheFirstSlotsLeaveTheRest)
{
    // Every slot filled, the sort and the search asked for the first three.
    auto full = arrayOf(tagged({QStringLiteral("Телец"), QStringLiteral("Рак"), QStringLiteral("Близнецы"),
                                QStringLiteral("Весы"), QStringLiteral("Близнецы"), QStringLiteral("Водолей")},
                               {3, 5, 3, 3, 3, 5}));
    full->sort_Znak(3);
    EXPECT_EQ(slotsOf(*full), years({2, 1, 0, 3, 4, 5}));
    std::int32_t k = 99;
    full->poisk_array(4, k, 2);
    EXPECT_EQ(k, -1);
    EXPECT_EQ(slotsOf(*full), years({2, 1, 0, 3, 4, 5}));
    full->poisk_array(5, k, 3);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(slotsOf(*full), years({1, 2, 0, 3, 4, 5}));

    std::mt19937 rng(31);
    for (int round = 0; round < 400; ++round) {
        const int n = int(rng() % 40);
        RandomTable table(rng(), n);
        ChZnak &a = table.array();
        const std::int32_t choices[] = {-5, 0, 1, 2, int(rng() % std::uint32_t(n + 1)), n, n + 7, INT32_MAX};
        const std::int32_t count = choices[rng() % std::size(choices)];
        const auto before = slotsIn(a);
        a.sort_Znak(count);
        const auto sorted = slotsIn(a);
        ASSERT_EQ(sorted, sortedPrefix(before, count)) << "round " << round << ", count " << count;

        const std::int32_t seeks[] = {0, 1, 2, 3, -1, 65536, 70000};
        const std::int32_t seek = seeks[rng() % std::size(seeks)];
        std::int32_t k = 99, want = 0;
        a.poisk_array(seek, k, count);
        ASSERT_EQ(slotsIn(a), partitionedPrefix(sorted, seek, count, want)) << "round " << round << ", count " << count;
        ASSERT_EQ(k, seek < 0 || seek > 65535 ? -1 : want) << "round " << round << ", count " << count;
    }
}

// Many distinct signs, many sharing a long beginning, with repeats that must
// keep their order: a thousand of them, a few first and most only near the
// end, and more than two bytes can number.
TEST(ChZnak, ManyDistinctSignsSortLikeAStableSort)
{
    constexpr int n = 90000;
    for (const int pool : {1000, n}) {
        auto a = ChZnak::createMas(n);
        std::mt19937 rng(5);
        std::set<std::string> distinct;
        for (int i = 0; i < n; ++i) {
            std::mt19937 pick(i < n - 2000 ? rng() % 3 : rng() % std::uint32_t(pool));  // the same number, the same sign
            std::string sign(2 + pick() % 3, '\0');
            for (char &c : sign)
                c = char(pick() % 256);
            if (pick() % 3 == 0)
                sign = std::string(45, '\xF0') + sign;
            if (pool == n)
                sign += std::to_string(i);
            auto p = std::make_shared<Tznak>();
            p->znak.assignBytes(sign.data(), sign.size());
            p->god = std::uint16_t(1 + i / 65536);
            p->date = std::uint16_t(i % 65536);
            a->setZnak(p, i);
            distinct.insert(sign);
        }
        ASSERT_GE(distinct.size(), pool == n ? 70000u : 800u);
        const auto want = sortedPrefix(slotsIn(*a), n);
        a->sort_Znak();
        EXPECT_EQ(slotsIn(*a), want) << pool;
    }
}

// A refusal of the sort's work space leaves the order as it was. Run in a
// child whose address space is capped just above what it holds.
TEST(ChZnakDeathTest, RefusedWorkSpaceLeavesTheOrder)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the cap leaves";
#else
    const auto child = [] {
        constexpr int n = 1000000;
        auto a = ChZnak::createMas(n);
        std::vector<QString> signs;
        for (const char16_t *s : kSignsInOrder)
            signs.push_back(QString::fromUtf16(s));
        const auto people = tagged(signs);
        std::mt19937 rng(3);
        for (int i = 0; i < n; ++i)
            a->setZnak(people[rng() % people.size()], i);
        std::vector<int> before = slotsOf(*a), after(n);
        // statm counts in pages of the system's size, not always 4 KiB.
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const std::size_t bytes = pages * std::size_t(::sysconf(_SC_PAGESIZE)) + (64 << 10);
        const rlimit cap{bytes, bytes};
        setrlimit(RLIMIT_AS, &cap);
        bool refused = false;
        try {
            a->sort_Znak();
        } catch (const rtl::OutOfMemory &) {
            refused = true;
        }
        for (int i = 0; i < n; ++i)
            after[std::size_t(i)] = a->oz_God(i);
        std::exit(refused && after == before ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
#endif
}

// Restores the machine's own figure whatever the test does.
struct AvailableMemory {
    explicit AvailableMemory(std::uint64_t bytes) { rtl::setAvailableMemoryOverride(bytes); }
    ~AvailableMemory() { rtl::setAvailableMemoryOverride(0); }
};

TEST(ChZnak, CreateMasRefusesWhatMemoryCannotHold)
{
    // Judged against what the machine has, by what a slot costs until a
    // person is stored in it: with 1 GiB free a hundred million slots do not
    // fit and a thousand do; with 8 GiB the hundred million fit.
    {
        AvailableMemory little(1ull << 30);
        EXPECT_THROW(ChZnak::createMas(100000000), rtl::OutOfMemory);
        EXPECT_THROW(ChZnak::createMas(INT32_MAX), rtl::OutOfMemory);
        try {
            ChZnak::createMas(INT32_MAX);
        } catch (const rtl::Error &e) {
            EXPECT_EQ(e.message(), u"Out of memory");
        }
        EXPECT_EQ(ChZnak::createMas(1000)->length(), 1000);
    }
    AvailableMemory eight(8ull << 30);
    const auto a = ChZnak::createMas(100000000);
    EXPECT_EQ(a->length(), 100000000);
    EXPECT_EQ(a->oz_Znak(99999999), u"Не определено");
}

}  // namespace
