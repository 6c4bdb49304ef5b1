#include "window/overridecursor.h"

#include <QCursor>
#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {

// The X connection buffers requests until the event loop runs again, which
// an action does not let it do: without a flush the wait cursor would reach
// the screen only once the work it announces is over. Events are not
// processed here, so clicks made meanwhile still wait their turn.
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
