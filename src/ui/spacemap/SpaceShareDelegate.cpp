/*
 * Paints a share cell in layers: the style's background, a track over the inset cell, the filled
 * part, then the text.
 */
#include "SpaceShareDelegate.h"

#include "SpaceListModel.h"
#include "Theme.h"

#include <QPainter>

#include <algorithm>

namespace sorvane {

void SpaceShareDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    QStyledItemDelegate::paint(painter, plain, index);  // background and selection

    // A missing value reads as 0, and the clamp keeps the bar inside its track.
    const double share = std::clamp(index.data(SpaceListModel::kShareRole).toDouble(), 0.0, 1.0);
    const QRect area = option.rect.adjusted(4, 4, -4, -4);
    painter->save();
    painter->fillRect(area, QColor(theme::kLine));
    // Adding 0.5 rounds to the nearest pixel: a track 100 wide with share 0.256 fills 26.
    painter->fillRect(QRect(area.topLeft(), QSize(int(area.width() * share + 0.5), area.height())),
                      QColor(theme::kAccentEnd));
    painter->setPen(QColor(theme::kWhite));
    painter->drawText(area, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

}  // namespace sorvane
