#include "window/overridecursor.h"

#include <QCursor>
#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {

// The X connection buffers requests until the event loop runs again, which
// an action does not let it do, and the cursor must be on the screen before
// the work it announces starts. Qt's X11 backend happens to flush a cursor
// change itself, but does not promise to, so the flush is asked for here.
// Events are not processed: clicks made meanwhile still wait their turn.
void sendToScreen()
{
#if QT_CONFIG(xcb)
    // Other platforms (offscreen, for one) may answer to the X11 interface
    // without a connection.
    if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t *connection = x11->connection())
            xcb_flush(connection);
    }
#endif
}

}  // namespace

OverrideCursor::OverrideCursor(Qt::CursorShape shape)
{
    QGuiApplication::setOverrideCursor(QCursor(shape));
    sendToScreen();
}

OverrideCursor::~OverrideCursor()
{
    QGuiApplication::restoreOverrideCursor();
    sendToScreen();
}
