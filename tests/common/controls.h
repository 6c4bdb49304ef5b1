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

// What is wrong with the table's places in the Tab ring: each of 1 to N
// must be some control's, once, where N is the number of controls with a
// place; a repeated place would leave the ring's order to chance, a missing
// one would hide a fault in the form's order. Empty when they are right.
inline QStringList tabPlaceFaults(const QList<FormControl> &rows)
{
    qsizetype placed = 0, last = 0;
    for (const FormControl &c : rows) {
        if (c.tab < 0)
            return {QStringLiteral("%1 has the place %2").arg(c.name, QString::number(c.tab))};
        if (c.tab > 0) {
            ++placed;
            last = std::max<qsizetype>(last, c.tab);
        }
    }
    QList<QStringList> atPlace(std::max(placed, last));
    for (const FormControl &c : rows) {
        if (c.tab > 0)
            atPlace[c.tab - 1] << c.name;
    }
    QStringList faults;
    for (qsizetype place = 1; place <= atPlace.size(); ++place) {
        const QStringList &names = atPlace[place - 1];
        if (names.isEmpty())
            faults << QStringLiteral("no control has the place %1").arg(place);
        else if (names.size() > 1)
            faults << QStringLiteral("%1 share the place %2")
                          .arg(names.join(QStringLiteral(", ")), QString::number(place));
    }
    return faults;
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
