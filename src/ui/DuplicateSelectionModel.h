#pragma once

#include "DuplicateSelection.h"

#include <QAbstractItemModel>

namespace sorvane {

// A two-level model over a DuplicateSelection: one row per group, its
// copies below it. A copy's tick is the selection's "chosen" flag; a tick
// that would choose every copy of a group is refused by the selection, and
// the view then keeps the old state. A group row shows "partly" when some
// of its copies are chosen and can only clear them. A copy's text says when
// a category's clean would remove it, and why it is kept: the rules the
// engine's automatic choice decided by, or the user's own choice.
class DuplicateSelectionModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DuplicateSelectionModel(DuplicateSelection selection, QObject* parent = nullptr);

    const DuplicateSelection& selection() const { return selection_; }
    void choose_automatically();
    // Keeps the copy at `index` and chooses every other copy of its group;
    // false (nothing changes) when `index` is no copy.
    bool keep_only(const QModelIndex& index);
    void clear_choices();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void choices_changed();

private:
    static constexpr quintptr kGroupRow = ~quintptr{0};
    void announce_all();
    void announce_group(const QModelIndex& group_index);
    QString copy_text(std::size_t group, std::size_t file) const;

    DuplicateSelection selection_;
};

}  // namespace sorvane
