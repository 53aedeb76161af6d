#pragma once

#include <QStyledItemDelegate>

namespace sorvane {

// Draws a "查看" button at the right end of each result row that carries a
// category key, and reports a click on it. The row itself is drawn as the
// list's style sheet draws it.
class ReviewRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kKeyRole = Qt::UserRole + 1;       // the category key, on rows that can be reviewed
    static constexpr int kBaseTextRole = Qt::UserRole + 2;  // the row's text before any note was added

    explicit ReviewRowDelegate(QObject* parent = nullptr);

    // Where the button lies inside a row's rectangle.
    static QRect button_rect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void review_requested(const QString& key);
};

}  // namespace sorvane
