#include "window/Unit2.h"

#include "rtl/errors.h"
#include "rtl/strtoint.h"
#include "window/accessible/accessibility.h"
#include "window/actionwords.h"
#include "window/fieldframes.h"
#include "window/grouptitles.h"
#include "window/lockwait.h"
#include "window/overridecursor.h"

#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QScopeGuard>
#include <algorithm>
#include <new>
#include <utility>

namespace {

const QString noBaza = QStringLiteral("База данных не создана");
const QString f1Name = QStringLiteral("f1.txt");
const QString f2Name = QStringLiteral("f2.txt");
const QString arrayFull = QStringLiteral("Массив уже заполнен");

// The form names "Tahoma"; where it is missing (any Linux desktop) the
// texts need a family with Cyrillic letters. DejaVu Sans has them, but it
// is about a fifth wider than Tahoma, so it is narrowed to fit the captions
// into controls sized for Tahoma.
const QString formFamily = QStringLiteral("Tahoma");
const QString fallbackFamily = QStringLiteral("DejaVu Sans");
constexpr int fallbackStretch = 82;

void substituteTahoma()
{
    static const bool done = [] {
        QFont::insertSubstitutions(formFamily, {fallbackFamily});
        return true;
    }();
    (void)done;
}

void narrowFallback(QWidget &form)
{
    QFont font = form.font();
    if (QFontInfo(font).family() == formFamily)
        return;
    font.setStretch(fallbackStretch);
    form.setFont(font);
}

}  // namespace

TForm2::TForm2(Dialogs *dialogs, QWidget *parent)
    : QWidget(parent)
{
    if (!dialogs) {
        ownDialogs_ = std::make_unique<BoxDialogs>(this);
        dialogs = ownDialogs_.get();
    }
    arrowBoxes_ = std::make_unique<ArrowOverBoxes>(*dialogs);
    dialogs_ = arrowBoxes_.get();
    installAccessibility();
    installLockWait();
    substituteTahoma();
    setupUi(this);
    narrowFallback(*this);
    clearGroupTitles(*this);
    frameFields(*this);

    // A fixed frame with the system menu and the close button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    move(0, 0);
    // Where the screen cannot hold the designed window, it is made smaller
    // and the form scrolls in it.
    scroller_ = new FormScroller(*this);
    scroller_->refit();

    UpDown1->setAssociate(edit6);
    UpDown3->setAssociate(Edit5);
    UpDown2->setAssociate(Edit9);

    // Every button to its named handler, here only and through the gate,
    // which keeps a button's presses made while an action runs from
    // starting anything later.
    actionGate_ = new ActionGate(this);
    const std::pair<QAbstractButton *, void (TForm2::*)()> handlers[] = {
        {Button1, &TForm2::Button1Click},   {Button2, &TForm2::Button2Click},   {Button3, &TForm2::Button3Click},
        {Button4, &TForm2::Button4Click},   {Button5, &TForm2::Button5Click},   {Button6, &TForm2::Button6Click},
        {Button7, &TForm2::Button7Click},   {Button9, &TForm2::Button9Click},   {Button10, &TForm2::Button10Click},
        {Button11, &TForm2::Button11Click}, {Button12, &TForm2::Button12Click},
    };
    for (const auto &[button, handler] : handlers)
        actionGate_->bind(button, [this, handler = handler] { (this->*handler)(); });

    edit1->setFocus();
    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::guarded(const std::function<void()> &action) noexcept
{
    // Dropped, not kept for later: the user asked while the window showed
    // the wait cursor, for an action on the state as it was then.
    if (!actionGate_->enter())
        return;
    const auto leave = qScopeGuard([this] {
        actionGate_->leave();
        honourQuitAskedDuringWait();
    });
    try {
        // The wait cursor from the action's start to its end, its box
        // included (the box itself shows the arrow); popped however it ends.
        const OverrideCursor busy(Qt::WaitCursor);
        QString shown;
        try {
            action();
            return;
        } catch (const rtl::Error &e) {
            shown = e.message();
        } catch (const std::bad_alloc &) {
            shown = rtl::OutOfMemory().message();
        } catch (const std::exception &e) {
            shown = QString::fromUtf8(e.what());
        } catch (...) {
            shown = QStringLiteral("Unknown error");
        }
        dialogs_->error(shown);
    } catch (...) {
        // Nothing is left to tell the user with; the program goes on.
    }
}

bool TForm2::haveBaza()
{
    if (Baza)
        return true;
    dialogs_->message(noBaza);
    return false;
}

void TForm2::showSlot(std::int32_t row, std::int32_t slot)
{
    StringGrid1->setCell(0, row, Baza->oz_Famil(slot));
    StringGrid1->setCell(1, row, Baza->oz_Name(slot));
    StringGrid1->setCell(2, row, Baza->oz_Znak(slot));
    StringGrid1->setCell(3, row, rtl::intToStr(Baza->oz_God(slot)));
    StringGrid1->setCell(4, row, rtl::intToStr(Baza->oz_Mesac(slot)));
    StringGrid1->setCell(5, row, rtl::intToStr(Baza->oz_Date(slot)));
}

void TForm2::FormCreate()
{
    guarded([this] {
        static const char16_t *const headers[] = {u"Фамилия", u"Имя", u"Знак зодиака",
                                                  u"Год", u"Месяц", u"Число"};
        for (int c = 0; c < 6; ++c)
            StringGrid1->setCell(c, 0, QString::fromUtf16(headers[c]));

        // Both files stay open for the whole run. A missing f1.txt leaves
        // f2.txt unopened; the window is shown all the same.
        f1.assign(f1Name);
        f2.assign(f2Name);
        f1.reset();
        f2.reset();
    });
}

void TForm2::Button1Click()
{
    guarded([this] {
        const auto n = rtl::tryStrToInt(edit6->text());
        if (!n) {
            dialogs_->message(QStringLiteral("введены данные не того типа"));
            return;
        }
        if (*n <= 0) {
            dialogs_->message(QStringLiteral("База должна содержать хотя бы 1 тур"));
            return;
        }
        // Made before the old one is dropped: when it cannot be made, Baza
        // keeps the array it had.
        auto made = ChZnak::createMas(*n);
        Baza = std::move(made);
        announce(Button1, said::apply(*n));
    });
}

void TForm2::Button2Click()
{
    guarded([this] {
        Chel = std::make_shared<Tznak>();
        Chel->setFamil(edit1->text());
        Chel->setName(Edit2->text());
        Chel->setZnak(Edit3->text());
        Chel->setGod(rtl::strToInt(Edit4->editText()));
        Chel->setMesac(rtl::strToInt(Edit5->text()));
        Chel->setDate(rtl::strToInt(Edit9->text()));
        if (!haveBaza())
            return;
        if (Kol >= Baza->length()) {
            dialogs_->message(arrayFull);
            return;
        }
        Baza->setZnak(Chel, Kol);
        ++Kol;
        announce(Button2, said::add(said::person(Chel->getFamil(), Chel->getName()), Kol, Baza->length()));
    });
}

void TForm2::Button3Click()
{
    guarded([this] {
        // On the disk before the action ends: nothing the user has seen done
        // is lost to a crash or a power cut.
        writePerson(f1, {edit1->text(), Edit2->text(), Edit3->text(), Edit4->editText(), Edit5->text(),
                         Edit9->text()});
        announce(Button3, said::write(said::person(edit1->text(), Edit2->text())));
    });
}

void TForm2::Button4Click()
{
    guarded([this] {
        if (!haveBaza())
            return;
        // Slots past the array do not exist, rows past the grid are never
        // shown: neither is visited.
        const std::int32_t people = std::min(Kol, Baza->length());
        const std::int32_t last = std::min(people, StringGrid1->rowTotal() - 1);
        for (std::int32_t i = 0; i < last; ++i)
            showSlot(i + 1, i);
        announce(Button4, said::output(last, people));
    });
}

void TForm2::Button5Click()
{
    guarded([this] {
        const std::int32_t month = rtl::strToInt(Edit7->text());
        if (!haveBaza())
            return;
        std::int32_t k = -1;
        // Only the slots Add has filled take part: a slot from Kol on is where
        // the next Add stores, and a person moved there would be stored over.
        Baza->poisk_array(month, k, Kol);
        const std::int32_t rows = StringGrid1->rowTotal() - 1;
        for (std::int32_t r = 1; r <= std::min(Kol, rows); ++r) {
            for (int c = 0; c < 6; ++c)
                StringGrid1->setCell(c, r, QStringLiteral(" "));
        }
        for (std::int32_t i = 0; i <= std::min(k, rows - 1); ++i)
            showSlot(i + 1, i);
        announce(Button5, said::find(month, k + 1, rows));
    });
}

void TForm2::Button6Click()
{
    guarded([this] {
        // As Find: the slots from Kol on keep their place.
        if (!haveBaza())
            return;
        Baza->sort_Znak(Kol);
        announce(Button6, said::sort());
    });
}

void TForm2::Button7Click()
{
    guarded([this] {
        edit1->clear();
        Edit2->clear();
        Edit3->clearSelection();
        Edit4->clear();
        Edit5->clear();
        edit6->clear();
        Edit9->clear();
        announce(Button7, said::clearInputs());
    });
}

void TForm2::Button9Click()
{
    guarded([this] {
        const std::int32_t rows = std::min(Kol, StringGrid1->rowTotal() - 1);
        for (std::int32_t r = 1; r <= rows; ++r) {
            for (int c = 0; c < 6; ++c)
                StringGrid1->setCell(c, r, QString());
        }
        announce(Button9, said::clearTable());
    });
}

void TForm2::Button10Click()
{
    guarded([this] {
        if (!haveBaza())
            return;
        ChZnak::dest(Baza);
        announce(Button10, said::deleteBase());
    });
}

void TForm2::Button11Click()
{
    guarded([this] {
        create_tip_file(f1, f2);
        announce(Button11, said::create(QFileInfo(f2Name).size() / qint64(Tzapis::size)));
    });
}

void TForm2::Button12Click()
{
    guarded([this] {
        const Tzapis z = readZapis(f2);
        edit1->setText(z.famil.toString());
        Edit2->setText(z.name.toString());
        Edit3->setText(z.znak.toString());
        Edit4->setEditText(rtl::intToStr(z.god));
        Edit5->setText(rtl::intToStr(z.mesac));
        Edit9->setText(rtl::intToStr(z.date));
        announce(Button12, said::load(said::person(edit1->text(), Edit2->text()), Edit3->text(), Edit9->text(),
                                      Edit5->text(), Edit4->editText()));
    });
}
