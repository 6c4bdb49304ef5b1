#pragma once
// The program's one window: the person inputs, the person array and the
// grid that shows it.

#include "files/unit4.h"
#include "person/Unit_mas.h"
#include "person/naslednik2.h"
#include "rtl/recordfile.h"
#include "rtl/textfile.h"
#include "window/actiongate.h"
#include "window/dialogs.h"
#include "window/screenfit.h"
#include "ui_Unit2.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

// The controls are fields of the window itself, under their form names
// (edit1, Edit2, Button1, StringGrid1 and so on), through Ui::TForm2.
class TForm2 : public QWidget, public Ui::TForm2 {
    Q_OBJECT

public:
    // Boxes go to dialogs when given (tests), else to real modal boxes.
    explicit TForm2(Dialogs *dialogs = nullptr, QWidget *parent = nullptr);
    ~TForm2() override;

    // The window state shared by all actions; one window per run, so the
    // window object is the one place it lives.
    std::unique_ptr<ChZnak> Baza;      // none until the first Apply
    std::shared_ptr<Tznak> Chel;       // the person made by the latest Add
    std::int32_t Kol = 0;              // people stored through the window
    rtl::TextFile f1;                  // "f1.txt", the text file of persons
    rtl::RecordFile f2{Tzapis::size};  // "f2.txt", the typed file of persons

    // Fits the window to its screen and scrolls the form where it is smaller.
    FormScroller &scroller() { return *scroller_; }

public slots:
    void FormCreate();
    void Button1Click();   // Apply
    void Button2Click();   // Add
    void Button3Click();   // Write to text file
    void Button4Click();   // Output
    void Button5Click();   // Find
    void Button6Click();   // Sort
    void Button7Click();   // Clear inputs
    void Button9Click();   // Clear table
    void Button10Click();  // Delete database
    void Button11Click();  // Create typed file
    void Button12Click();  // Load test data

private:
    // Runs one action, unless another runs (actionGate_); an error that
    // leaves it is shown in the error box and goes no further, so nothing
    // escapes into the event loop. A quit asked for during its lock wait is
    // asked for again once it is over.
    void guarded(const std::function<void()> &action) noexcept;
    // False, after telling the user, while no array exists.
    bool haveBaza();
    // Grid row row := the person in slot slot of Baza.
    void showSlot(std::int32_t row, std::int32_t slot);

    std::unique_ptr<Dialogs> ownDialogs_;
    std::unique_ptr<ArrowOverBoxes> arrowBoxes_;
    Dialogs *dialogs_;  // every box goes through here, under the arrow
    ActionGate *actionGate_;  // a child of the window
    FormScroller *scroller_;  // a child of the window
};
