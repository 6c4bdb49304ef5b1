#include "window/accessible/qtown.h"

namespace {

// The object whose interface Qt's factories are making for us now.
const QObject *making = nullptr;

}  // namespace

QAccessible::Id qtOwnInterface(QObject *object)
{
    if (making)
        return 0;
    making = object;
    QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(object);
    making = nullptr;
    return qt && qt->object() == object ? QAccessible::uniqueId(qt) : 0;
}

bool makingQtOwn(const QObject *object)
{
    return object && object == making;
}

QtOwnWrapper::~QtOwnWrapper()
{
    // Where the object itself goes, Qt's cache may have deleted Qt's first.
    if (QAccessible::accessibleInterface(qt_))
        QAccessible::deleteAccessibleInterface(qt_);
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>> QtOwnWrapper::relations(QAccessible::Relation match) const
{
    return qt() ? qt()->relations(match) : QList<QPair<QAccessibleInterface *, QAccessible::Relation>>();
}
