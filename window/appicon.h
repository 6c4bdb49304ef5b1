#pragma once
// The program's icon, compiled into the executable as the resource
// :/icons/<size>x<size>/zodiac.png at every size of the icon theme.

#include <QIcon>

// The icon at every size in the resource, read without Qt's scan of its
// image-format plugins: the pictures are PNG, which Qt reads itself, and
// loading every plugin (GIF, ICO, JPEG with its library) would only slow
// the window's first showing.
QIcon compiledInIcon();
