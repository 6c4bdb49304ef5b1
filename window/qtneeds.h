#pragma once

#include <QtGlobal>

// What Qt does not do for screen readers on every version, done by hand,
// decided in this one place, for the controls (window/) and for what
// assistive technology is told of them (window/accessible/) alike. Each was
// needed on Qt 6.4 (Orca 43) and tried without on Qt 6.8 (Orca 48): what
// Qt 6.8 does itself is left to it from there on, versions between keep
// the work-around. What a Qt version lacks outright (announcements, object
// attributes from 6.8; the selection interface from 6.5) is asked of
// QT_VERSION where it is used, since the code cannot be built without it.
namespace qtNeeds {

// The Focus event of a field reached by Tab goes out before its caret
// event (FocusFirst). Qt 6.4 and Qt 6.8 alike send the caret event first
// where the caret lands elsewhere than it last was; Orca 48 copes, Orca 43
// then says nothing.
inline constexpr bool focusBeforeCaret = true;

// The sign as text, where Orca 43 reads a closed drop-down list's value:
// from Qt 6.8 the list gives it as its "valuetext" object attribute
// (QAccessibleAttributesInterface), which Orca 48 reads first. A build
// with Qt 6.8 runs on Qt 6.8 or later only.
inline constexpr bool signAsText = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// The grid's current cell as the focus where a key gives the grid the
// focus: Qt 6.4 and 6.8 alike tell the table alone (a cell made current on
// the way, the first time, told before it and so left behind), and Orca 43
// and 48 then say the table's name and size, never the cell, the first
// Down going on to the second row unheard.
inline constexpr bool gridFocusOnCell = true;

// How the cell is told. Qt 6.4 hands on a cell's focus only as a Focus
// event, which takes the focus off the table: the cell's goes out in place
// of the table's, and Orca 43 says the table as the cell's context. Orca 48
// says no context of a cell, only the table's own Focus names it, and drops
// that when the table loses the focus at once: from Qt 6.8, which hands on
// a focused state change by itself, the table's Focus goes out and the
// cell's focused state after it.
inline constexpr bool cellFocusedAfterGrid = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

// A sign chosen by key or wheel in the closed list, told as the focus on
// its entry. Orca 43 and 48 speak the new value of a focused drop-down list
// only from its selection (AT-SPI's selection-changed, which Qt sends for a
// list's value change), and Qt 6.4 gives AT-SPI no selection; from Qt 6.8
// the list gives its sign's entry as its selection, and the entry never
// takes the focus.
inline constexpr bool signByEntryFocus = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// The closed sign list's view holds the chosen sign as its one selected
// entry and has no current entry (SignList): Qt 6.4 and 6.8 leave it on
// the entry last shown, which reports the focus, hidden, beside the list
// (a magnifier then jumps below it), and which Orca 48 reads as the list's
// value; and opened, the list starts from its sign, where Qt 6.8 starts
// from the view's current entry.
inline constexpr bool signListHoldsItsSign = true;

// The sign list's own value change is told only where a key or the wheel
// changed the sign of the closed list that has the focus. Qt hands it on
// to AT-SPI as a change of the list's selection, which Orca 43 and 48 take,
// from a list without the focus (a sign set by an action), for the focus
// moving to the entry, and Qt 6.11 as one that Orca 51 speaks beside the
// list's value when the focus comes back from the open list.
inline constexpr bool signValueChangeFromInputOnly = true;

// The grid's current cell reports the focus only while the grid has it:
// Qt 6.4 and 6.8 mark it focused whether the grid has the focus or not, so
// that a grid left by Tab has it twice.
inline constexpr bool cellFocusedOnlyInFocusedGrid = true;

// A spin field's step is told from the field too, not only from its
// arrows: the field has the focus and is the spin button a screen reader
// follows (Orca 43 and 48 alike).
inline constexpr bool spinStepToldFromField = true;

// Text interfaces answer by words and sentences at the text's end, where
// the caret stands after typing: Qt 6.4's own answer there loops for ever.
inline constexpr bool textEndsByWords = true;

// A box's text takes no focus, by a click or otherwise, though the mouse
// selects it: Orca 51 (Qt 6.11) does not read a label that can take the
// focus as the box's text.
inline constexpr bool boxTextTakesNoFocus = true;

}  // namespace qtNeeds
