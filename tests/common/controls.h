// The window's controls, read from the table beside this file that the
// window tests and the scripts share (controls.tsv).
#pragma once

#include <QFile>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <utility>

struct FormControl {
    QString name, kind, parent;
    QRect place;  // in the parent; none for a control's parts
    QString caption, buddy;
    int tab = 0;  // the place in the Tab ring from 1; 0 for none
    QString role, accessibleName, description;
};

inline QList<FormControl> readFormControls(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the controls' table %s", qPrintable(path));
    QList<FormControl> rows;
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (std::exchange(header, false))
            continue;
        const QStringList f = line.split(u'\t');
        if (f.size() != 13)
            qFatal("%s: %lld columns, not 13, in: %s", qPrintable(path), qlonglong(f.size()), qPrintable(line));
        FormControl c{f[0], f[1], f[2], {}, f[7], f[8], f[9].toInt(), f[10], f[11], f[12]};
        if (!f[3].isEmpty())
            c.place = QRect(f[3].toInt(), f[4].toInt(), f[5].toInt(), f[6].toInt());
        rows << c;
    }
    return rows;
}

// Every row, read once.
inline const QList<FormControl> &formControls()
{
    static const QList<FormControl> rows = readFormControls(QStringLiteral(ZODIAC_CONTROLS_TABLE));
    return rows;
}

inline const FormControl &formControl(const QString &name)
{
    const QList<FormControl> &rows = formControls();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const FormControl &c) { return c.name == name; });
    if (found == rows.end())
        qFatal("no control %s in the controls' table", qPrintable(name));
    return *found;
}

// The controls the Tab key visits, in its order.
inline QStringList tabRing()
{
    QList<FormControl> stops;
    for (const FormControl &c : formControls()) {
        if (c.tab > 0)
            stops << c;
    }
    std::sort(stops.begin(), stops.end(), [](const FormControl &a, const FormControl &b) { return a.tab < b.tab; });
    QStringList names;
    for (const FormControl &c : stops)
        names << c.name;
    return names;
}
