#pragma once

#include <QStyledItemDelegate>

namespace sorvane {

// The list's share column: a bar as long as the entry's share of its
// folder, with the percentage written over it.
class SpaceShareDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace sorvane
