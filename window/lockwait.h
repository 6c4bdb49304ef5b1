#pragma once
// While a file action waits for another program's lock on a person file,
// the window goes on painting under the wait cursor, but takes no input:
// no second action starts inside the first, and the window is not closed
// under it.

// Makes the file layer keep the window alive between its tries for a lock.
void installLockWait();
