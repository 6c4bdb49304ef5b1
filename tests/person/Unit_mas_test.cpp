#include "person/Unit_mas.h"

#include "rtl/errors.h"
#include "rtl/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include <sys/resource.h>

namespace {

using PersonRef = ChZnak::PersonRef;

// Sees the slots, and runs the exchange passes exactly as first written, to
// hold the fast reorderings to them.
class Probe : public ChZnak {
public:
    using ChZnak::ChZnak;
    using ChZnak::Handle;

    std::vector<const Tznak *> order() const
    {
        std::vector<const Tznak *> out;
        for (Handle h : mas)
            out.push_back(person(h));
        return out;
    }
    // The slots themselves: never-filled slots, and one person stored in two
    // slots, told apart from each other.
    std::vector<Handle> handles() const { return {mas.begin(), mas.end()}; }
    const Slots &slotHandles() const { return mas; }
    const Tznak *at(std::int32_t i) const { return slot(i); }
    bool secondListEmpty() const { return adm.empty(); }
    void limitDistinctSigns(std::size_t limit) { maxDistinctSigns_ = limit; }

    // Fills the next slot as add_to_mas does, with the sign's bytes as they
    // are, past the case mapping.
    void fillNext(const std::string &sign, std::uint16_t month)
    {
        Tznak *p = takeSlotToFill();
        p->znak.assignBytes(sign.data(), sign.size());
        p->mesac = month;
    }

    // The order std::stable_sort gives by the same bytes.
    std::vector<Handle> libraryOrder() const
    {
        std::vector<Handle> out = handles();
        std::stable_sort(out.begin(), out.end(), [this](Handle a, Handle b) {
            const Tznak *p = person(a), *q = person(b);
            return std::string_view(p->znak.bytes, p->znak.length) < std::string_view(q->znak.bytes, q->znak.length);
        });
        return out;
    }

    void literalSort()
    {
        const std::int32_t h = length() - 1;
        for (std::int32_t i = 1; i <= h; ++i)
            for (std::int32_t j = h; j >= i; --j)
                if (signOf(j - 1) > signOf(j))
                    std::swap(mas[j - 1], mas[j]);
    }

    void literalPoisk(std::int32_t SeekMesac, std::int32_t &k)
    {
        k = 0;
        const std::int32_t last = length() - 1;
        for (std::int32_t i = 1; i <= last; ++i)
            for (std::int32_t j = last; j >= i; --j)
                if (std::int32_t(person(mas[j - 1])->mesac) != SeekMesac
                    && std::int32_t(person(mas[j])->mesac) == SeekMesac)
                    std::swap(mas[j - 1], mas[j]);
        for (Handle h : mas)
            if (std::int32_t(person(h)->mesac) == SeekMesac)
                ++k;
        k = k - 1;
    }

private:
    // string_view compares as unsigned bytes, a shorter prefix first.
    std::string_view signOf(std::int32_t i) const
    {
        const Tznak *p = person(mas[std::size_t(i)]);
        return {p->znak.bytes, p->znak.length};
    }
};

PersonRef person(const QString &sign, std::int32_t month = 0)
{
    auto p = std::make_shared<Tznak>();
    p->setZnak(sign);
    p->setMesac(month);
    return p;
}

// An array whose slots hold the given persons, in order.
std::unique_ptr<Probe> arrayOf(const std::vector<PersonRef> &people)
{
    auto a = std::make_unique<Probe>(std::int32_t(people.size()));
    for (std::size_t i = 0; i < people.size(); ++i)
        a->setZnak(people[i], std::int32_t(i));
    return a;
}

std::vector<const Tznak *> raw(const std::vector<PersonRef> &people, std::initializer_list<int> order)
{
    std::vector<const Tznak *> out;
    for (int i : order)
        out.push_back(people[std::size_t(i)].get());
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
    EXPECT_TRUE(Probe(3).secondListEmpty());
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
    auto a = std::make_unique<Probe>(3);
    const auto before = a->order();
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
    EXPECT_EQ(a->order(), before);
    EXPECT_EQ(p.use_count(), 1);
}

const char16_t *const kSignsInOrder[] = {
    u"Близнецы", u"Весы", u"Водолей", u"Дева", u"Козерог", u"Лев", u"Не определено",
    u"Овен", u"Рак", u"Рыбы", u"Скорпион", u"Стрелец", u"Телец",
};

TEST(ChZnak, SortOrdersTheTwelveSignsAndTheDefault)
{
    std::vector<PersonRef> people;
    for (int i = 12; i >= 0; --i)
        people.push_back(i == 6 ? std::make_shared<Tznak>() : person(QString::fromUtf16(kSignsInOrder[i])));
    auto a = arrayOf(people);
    a->sort_Znak();
    for (std::int32_t i = 0; i < 13; ++i)
        EXPECT_EQ(a->oz_Znak(i), QString::fromUtf16(kSignsInOrder[i])) << i;
}

TEST(ChZnak, SortIsStableAndIdempotent)
{
    // Телец, Близнецы and three never-filled slots.
    std::vector<PersonRef> people = {person(QStringLiteral("Телец")), person(QStringLiteral("Близнецы")),
                                     std::make_shared<Tznak>(), std::make_shared<Tznak>(),
                                     std::make_shared<Tznak>()};
    auto a = arrayOf(people);
    a->sort_Znak();
    EXPECT_EQ(a->order(), raw(people, {1, 2, 3, 4, 0}));
    a->sort_Znak();
    EXPECT_EQ(a->order(), raw(people, {1, 2, 3, 4, 0}));

    std::vector<PersonRef> same = {person(QStringLiteral("Рак"), 1), person(QStringLiteral("Лев"), 2),
                                   person(QStringLiteral("Рак"), 3), person(QStringLiteral("Лев"), 4)};
    auto b = arrayOf(same);
    b->sort_Znak();
    EXPECT_EQ(b->order(), raw(same, {1, 3, 0, 2}));
}

TEST(ChZnak, SortComparesUnsignedBytesShorterFirst)
{
    // "Z" (0x5A) before "Я" (0xDF): a signed comparison would put Я first.
    std::vector<PersonRef> people = {person(QStringLiteral("Я")), person(QStringLiteral("Рака")),
                                     person(QStringLiteral("Z")), person(QStringLiteral("Рак")),
                                     person(QStringLiteral(" "))};
    auto a = arrayOf(people);
    a->sort_Znak();
    EXPECT_EQ(a->order(), raw(people, {4, 2, 3, 1, 0}));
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
        std::vector<PersonRef> people;
        for (int m : c.months)
            people.push_back(person(QStringLiteral("Лев"), m));
        auto a = arrayOf(people);
        std::int32_t k = 1234;
        a->poisk_array(c.seek, k);
        std::vector<const Tznak *> want;
        for (int i : c.order)
            want.push_back(people[std::size_t(i)].get());
        EXPECT_EQ(a->order(), want) << c.seek;
        EXPECT_EQ(k, c.k) << c.seek;
    }
}

TEST(ChZnak, PoiskArrayMonthZeroOnANewArrayMatchesAll)
{
    auto a = std::make_unique<Probe>(4);
    const auto before = a->order();
    std::int32_t k = 0;
    a->poisk_array(0, k);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(a->order(), before);
    // 65536 is not month 0, even though its low 16 bits are.
    a->poisk_array(65536, k);
    EXPECT_EQ(k, -1);
}

// The fast reorderings must give exactly the slot order of the exchange passes.
TEST(ChZnak, ReorderingsEqualTheExchangePasses)
{
    const QString signs[] = {QStringLiteral("Рак"), QStringLiteral("Рака"), QStringLiteral("Лев"),
                             QStringLiteral("Z"), QStringLiteral("Я"), QStringLiteral(" "), QString()};
    std::mt19937 rng(20261215);
    for (int round = 0; round < 300; ++round) {
        const int n = int(rng() % 40);
        std::vector<PersonRef> people;
        for (int i = 0; i < n; ++i) {
            const auto &s = signs[rng() % std::size(signs)];
            people.push_back(s.isNull() ? std::make_shared<Tznak>() : person(s, int(rng() % 4)));
        }
        auto fast = arrayOf(people);
        auto slow = arrayOf(people);
        fast->sort_Znak();
        slow->literalSort();
        ASSERT_EQ(fast->order(), slow->order()) << "round " << round;

        const std::int32_t seek = std::int32_t(rng() % 5);
        std::int32_t kFast = 99, kSlow = 99;
        fast->poisk_array(seek, kFast);
        slow->literalPoisk(seek, kSlow);
        ASSERT_EQ(fast->order(), slow->order()) << "round " << round;
        ASSERT_EQ(kFast, kSlow);
    }
}

// Thousands of distinct signs, more than a bucket per sign is worth: the
// order must still be that of the exchange passes, repeats kept in order.
TEST(ChZnak, ManyDistinctSignsSortLikeTheExchangePasses)
{
    std::mt19937 rng(7);
    std::vector<PersonRef> people;
    std::set<std::string> distinct;
    for (int i = 0; i < 10000; ++i) {
        auto p = std::make_shared<Tznak>();
        std::string bytes;
        if (i % 5 == 4) {
            bytes = people[rng() % people.size()]->znak.view().toByteArray().toStdString();
        } else {
            // Raw bytes, so that case mapping cannot merge them.
            const int len = 1 + int(rng() % 4);
            for (int j = 0; j < len; ++j)
                bytes += char(rng() % 256);
        }
        p->znak.assignBytes(bytes.data(), bytes.size());
        p->mesac = std::uint16_t(i);
        distinct.insert(bytes);
        people.push_back(p);
    }
    ASSERT_GT(distinct.size(), 5000u);
    auto fast = arrayOf(people);
    auto slow = arrayOf(people);
    fast->sort_Znak();
    slow->literalSort();
    EXPECT_EQ(fast->order(), slow->order());
}

// Sign sets that lead the sort down each of its ways: few signs, many
// signs, long shared beginnings with bytes above 0x7F, and signs that are
// beginnings of one another down to the empty sign.
std::string randomSign(int kind, std::mt19937 &rng, int pool)
{
    static const char *const thirteen[] = {"\xCE\xE2\xE5\xED", "\xD0\xE0\xEA", "\xD0\xE0\xEA\xE0", "\xCB\xE5\xE2",
                                           "Z", "\xDF", " ", "", "\xD0\xFB\xE1\xFB", "\xC4\xE5\xE2\xE0",
                                           "\xC2\xE5\xF1\xFB", "\xD2\xE5\xEB\xE5\xF6", "\x7F\x80"};
    std::mt19937 pick(std::uint32_t(rng() % std::uint32_t(pool)));  // the same number, the same sign
    std::string s;
    switch (kind) {
    case 0:
        return thirteen[rng() % std::size(thirteen)];
    case 1:
        for (std::uint32_t k = pick() % 7; k > 0; --k)
            s += char(pick() % 256);
        return s;
    case 2:
        s.assign(40, '\xEF');
        for (std::uint32_t k = pick() % 11; k > 0; --k)
            s += char(0x7E + pick() % 4);
        return s;
    default:
        return std::string(pick() % 6, '\xE0');
    }
}

TEST(ChZnak, ReorderingsEqualTheExchangePassesOnEveryRoute)
{
    struct Route {
        const char *name;
        std::size_t limit;  // of distinct signs the table takes; 0 as the array chooses
    };
    const Route routes[] = {{"table", 0}, {"bytes", 1}, {"table, then bytes", 40}};
    std::mt19937 rng(11);
    for (const Route &route : routes) {
        for (int kind = 0; kind < 4; ++kind) {
            for (int round = 0; round < 12; ++round) {
                const int n = int(rng() % 400);
                const int pool = 1 + int(rng() % 600);
                auto fast = std::make_unique<Probe>(n);
                auto slow = std::make_unique<Probe>(n);
                fast->limitDistinctSigns(route.limit);
                // Some slots filled in place, some given persons, the rest
                // never filled.
                const int filled = n == 0 ? 0 : int(rng() % std::uint32_t(n + 1));
                for (int i = 0; i < filled; ++i) {
                    const std::string sign = randomSign(kind, rng, pool);
                    const auto month = std::uint16_t(rng() % 4);
                    fast->fillNext(sign, month);
                    slow->fillNext(sign, month);
                }
                for (int i = 0; i < n / 4; ++i) {
                    auto p = std::make_shared<Tznak>();
                    const std::string sign = randomSign(kind, rng, pool);
                    p->znak.assignBytes(sign.data(), sign.size());
                    p->mesac = std::uint16_t(rng() % 4);
                    const auto at = std::int32_t(rng() % std::uint32_t(n));
                    fast->setZnak(p, at);
                    slow->setZnak(p, at);
                }
                ASSERT_EQ(fast->handles(), slow->handles());
                const auto before = fast->handles();
                fast->sort_Znak();
                slow->literalSort();
                ASSERT_EQ(fast->handles(), slow->handles()) << route.name << ", signs " << kind << ", round " << round;

                const std::int32_t seek = std::int32_t(rng() % 5);
                std::int32_t kFast = 99, kSlow = 99;
                fast->poisk_array(seek, kFast);
                slow->literalPoisk(seek, kSlow);
                ASSERT_EQ(fast->handles(), slow->handles()) << route.name << ", signs " << kind << ", round " << round;
                ASSERT_EQ(kFast, kSlow);
                std::vector<Probe::Handle> a = before, b = fast->handles();
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                ASSERT_EQ(a, b) << "the same slots, only moved";
            }
        }
    }
}

// More distinct signs than two bytes can number, on both routes: the order
// is that of a stable sort by the same bytes, which is what the exchange
// passes give (too slow to run on this many).
TEST(ChZnak, SeventyThousandSignsSortLikeAStableSort)
{
    for (std::size_t limit : {std::size_t(0), std::size_t(1)}) {
        Probe a(90000);
        a.limitDistinctSigns(limit);
        std::mt19937 rng(5);
        for (int i = 0; i < 90000; ++i) {
            std::string sign(1 + rng() % 3, '\0');
            for (char &c : sign)
                c = char(rng() % 256);
            if (i % 3 == 0)
                sign = std::string(45, '\xF0') + sign;  // a long shared beginning
            a.fillNext(sign, 0);
        }
        const auto want = a.libraryOrder();
        a.sort_Znak();
        EXPECT_EQ(a.handles(), want) << limit;
    }
}

// A refusal of the work space leaves the order as it was. Run in a child
// whose address space is capped just above what it holds.
TEST(ChZnakDeathTest, RefusedWorkSpaceLeavesTheOrder)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the cap leaves";
#else
    const auto child = [] {
        Probe a(1000000);
        std::mt19937 rng(3);
        for (int i = 0; i < 1000000; ++i)
            a.fillNext(std::string(1, char('A' + rng() % 13)), std::uint16_t(rng() % 13));
        const auto before = a.handles();
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlimit cap{pages * 4096 + (64 << 10), pages * 4096 + (64 << 10)};
        setrlimit(RLIMIT_AS, &cap);
        bool sortRefused = false, searchRefused = false;
        try {
            a.sort_Znak();
        } catch (const rtl::OutOfMemory &) {
            sortRefused = true;
        }
        std::int32_t k = 7;
        try {
            a.poisk_array(5, k);
        } catch (const rtl::OutOfMemory &) {
            searchRefused = true;
        }
        const bool kept = std::equal(before.begin(), before.end(), a.slotHandles().begin(), a.slotHandles().end());
        std::exit(sortRefused && searchRefused && k == 7 && kept ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(ChZnak, CreateMasRefusesWhatMemoryCannotHold)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ChZnak::createMas(INT32_MAX), rtl::OutOfMemory);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    try {
        ChZnak::createMas(INT32_MAX);
    } catch (const rtl::Error &e) {
        EXPECT_EQ(e.message(), u"Out of memory");
    }

    // Judged against what the machine has: with 100 MiB free, a million
    // slots do not fit and a thousand do.
    rtl::setAvailableMemoryOverride(100ull << 20);
    EXPECT_THROW(ChZnak::createMas(1000000), rtl::OutOfMemory);
    EXPECT_EQ(ChZnak::createMas(1000)->length(), 1000);
    rtl::setAvailableMemoryOverride(0);
    EXPECT_GE(ChZnak::bytesPerSlot(), sizeof(Tznak) + sizeof(void *));
}

}  // namespace
