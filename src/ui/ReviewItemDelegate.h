#pragma once

#include <QStyledItemDelegate>

namespace sorvane {

// Draws the cells of a category's item list: the folder column keeps the
// end of the path in view (the start is the same for most rows, the end
// tells them apart), and a ticked item shows a tick that stays visible on a
// selected row, where the style's filled box alone would not.
class ReviewItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ReviewItemDelegate(int folder_column, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int folder_column_;
};

}  // namespace sorvane
