#pragma once
// The application's cursor for as long as one of these lives: the wait
// cursor while an action runs, the arrow while a box waits for the user.

#include <Qt>

class OverrideCursor {
public:
    explicit OverrideCursor(Qt::CursorShape shape);
    ~OverrideCursor();
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
};
