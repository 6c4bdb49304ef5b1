#pragma once
// How the window's own kinds of control appear to assistive technology
// (screen readers): roles that Qt cannot guess for them, and the spin
// arrows' value. Names and descriptions are set on the controls themselves.

// Before the window is made; a second call changes nothing.
void installAccessibility();
