#pragma once

#include "SpaceMapTree.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>
#include <vector>

namespace sorvane {

// The list beside the map: the children of the folder the map shows,
// largest on disk first, as the tree keeps them. Text is made only when a
// row is shown; the share of the folder goes to the share bar by its role.
class SpaceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Entry = TreemapSource::Entry;
    enum Column { NameColumn, SizeColumn, ShareColumn, FilesColumn, ModifiedColumn, kColumns };
    static constexpr int kEntryRole = Qt::UserRole + 1;
    static constexpr int kShareRole = Qt::UserRole + 2;  // 0..1 of the folder's on-disk bytes

    explicit SpaceListModel(QObject* parent = nullptr);

    // Shows the children of `folder` (no tree: nothing).
    void show_folder(std::shared_ptr<const SpaceMapTree> tree, Entry folder);
    // The tree changed (a removal): the rows are read again.
    void refresh();
    std::optional<int> row_of(Entry entry) const;
    Entry entry_at(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "1.50 GB", with "≥" where something below could not be read.
    static QString size_text(const SpaceMapTree& tree, Entry entry);

private:
    std::shared_ptr<const SpaceMapTree> tree_;
    Entry folder_ = 0;
    std::vector<Entry> rows_;
};

}  // namespace sorvane
