#include "window/grouptitles.h"

#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <climits>

QRect groupTitleRect(const QGroupBox &box)
{
    if (box.title().isEmpty())
        return {};
    // As QGroupBox fills the option for its own painting (its filler is
    // not public).
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = Qt::Alignment(box.alignment());
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box.isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.features = box.isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    // The text, a line of the box's font, stands centred in what the style
    // gives for the label, which may be taller (Fusion's, by a pixel or two
    // that its top control may share).
    const int line = std::min(label.height(), box.fontMetrics().height());
    return QRect(label.x(), label.y() + (label.height() - line) / 2, label.width(), line);
}

void clearGroupTitles(QWidget &form)
{
    for (QGroupBox *box : form.findChildren<QGroupBox *>()) {
        const QRect title = groupTitleRect(*box);
        if (title.isEmpty())
            continue;
        const QList<QWidget *> controls = box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        const bool covered = std::any_of(controls.begin(), controls.end(), [&](const QWidget *w) {
            return !w->isHidden() && w->geometry().intersects(title);
        });
        if (!covered)
            continue;
        int top = INT_MAX;
        for (const QWidget *w : controls) {
            if (!w->isHidden())
                top = std::min(top, w->y());
        }
        const int down = title.bottom() + 1 - top;
        for (QWidget *w : controls)
            w->move(w->x(), w->y() + down);
        box->resize(box->width(), box->height() + down);
    }
}
