/*
 * Presents one folder's children as a flat table for a Qt view. show_folder() copies the child
 * entries into rows, and data() reads everything else from the shared tree when the view asks.
 * After the tree changes, refresh() has to run, or rows may name entries that are no longer
 * children of the folder.
 */
#include "SpaceListModel.h"

#include "SizeFormat.h"

#include <QDateTime>

namespace sorvane {

namespace {

// Kinds without a case here, File and Folder among them, get no suffix.
QString kind_suffix(SpaceMapTree::Kind kind)
{
    switch (kind) {
    case SpaceMapTree::Kind::Link: return QStringLiteral("（链接）");
    case SpaceMapTree::Kind::MountPoint: return QStringLiteral("（挂载点）");
    case SpaceMapTree::Kind::UnreadableFolder: return QStringLiteral("（无法读取）");
    case SpaceMapTree::Kind::Other: return QStringLiteral("（其他）");
    default: return QString();
    }
}

}  // namespace

SpaceListModel::SpaceListModel(QObject* parent) : QAbstractTableModel(parent) {}

void SpaceListModel::show_folder(std::shared_ptr<const SpaceMapTree> tree, Entry folder)
{
    // Tree, folder and rows change between the begin and end calls, so views drop their old
    // indexes and never see new rows with an old tree.
    beginResetModel();
    tree_ = std::move(tree);
    folder_ = folder;
    rows_.clear();
    if (tree_) {
        const std::uint32_t n = tree_->child_count(folder);
        rows_.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            rows_.push_back(tree_->child(folder, i));
    }
    endResetModel();
}

void SpaceListModel::refresh()
{
    // show_folder() takes the pointer by value, so the copy keeps the tree alive while tree_ is
    // assigned from it.
    show_folder(tree_, folder_);
}

std::optional<int> SpaceListModel::row_of(Entry entry) const
{
    // Searches row by row, so the cost grows with the number of children.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == entry)
            return static_cast<int>(i);
    return std::nullopt;
}

int SpaceListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SpaceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QString SpaceListModel::size_text(const SpaceMapTree& tree, Entry entry)
{
    const QString size = QString::fromStdString(format_size(bytes_to_mib(tree.size(entry))));
    return tree.partial(entry) ? QStringLiteral("≥ ") + size : size;
}

QVariant SpaceListModel::data(const QModelIndex& index, int role) const
{
    if (!tree_ || !index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const Entry e = rows_[static_cast<std::size_t>(index.row())];
    // The entry and share roles are answered before the column is looked at, so they work from any
    // cell of a row.
    if (role == kEntryRole)
        return QVariant::fromValue<quint32>(e);
    const std::uint64_t folder_bytes = tree_->size(folder_);
    // An empty folder has size 0; its children then get a share of 0 instead of a division by
    // zero.
    const double share = folder_bytes ? double(tree_->size(e)) / double(folder_bytes) : 0.0;
    if (role == kShareRole)
        return share;
    if (role == Qt::TextAlignmentRole && index.column() != NameColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(tree_->path(e));
    if (role != Qt::DisplayRole)
        return {};
    const SpaceMapTree::Kind kind = tree_->kind(e);
    switch (index.column()) {
    case NameColumn: {
        const QString name = QString::fromStdString(tree_->name(e));
        return (kind == SpaceMapTree::Kind::Folder ? QStringLiteral("📁 ") : QString()) + name + kind_suffix(kind);
    }
    case SizeColumn: return size_text(*tree_, e);
    // The share is a fraction: 0.1234 is shown as "12.3%".
    case ShareColumn: return QStringLiteral("%1%").arg(share * 100, 0, 'f', 1);
    // Files leave this cell blank, while folders and the other kinds show their count.
    case FilesColumn: return kind == SpaceMapTree::Kind::File ? QString() : QString::number(tree_->file_count(e));
    case ModifiedColumn: {
        const FileTime t = tree_->modified(e);
        // A time of exactly zero is treated as unknown and left blank, not shown as a date in
        // 1970.
        if (t.seconds == 0 && t.nanoseconds == 0)
            return QString();
        // Shown in local time; the nanoseconds are dropped.
        return QDateTime::fromSecsSinceEpoch(t.seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    }
    return {};
}

QVariant SpaceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return QStringLiteral("名称");
    case SizeColumn: return QStringLiteral("占用空间");
    case ShareColumn: return QStringLiteral("占比");
    case FilesColumn: return QStringLiteral("文件数");
    case ModifiedColumn: return QStringLiteral("修改时间");
    }
    return {};
}

}  // namespace sorvane
