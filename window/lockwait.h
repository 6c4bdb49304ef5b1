#pragma once
// While a file action waits for another program's lock on a person file,
// the window goes on painting under the wait cursor, but takes no input and
// is not closed under the action. No second action starts there either:
// that is decided where every action starts (window/actiongate.h).

// Makes the file layer keep the window alive between its tries for a lock.
void installLockWait();

// A quit asked for during a lock wait (a logout, the application told to
// quit) is held back there, not lost: called where every action ends, this
// asks for it again, for the event loop to carry out. Nothing when none was
// asked for.
void honourQuitAskedDuringWait() noexcept;
