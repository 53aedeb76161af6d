/*
 * Presents a DuplicateSelection as a one-column tree with check boxes: groups at the top, their
 * copies beneath. A copy's index carries its group's row as internal id and a group's index
 * carries kGroupRow; the navigation, data and edit methods all tell the levels apart by that. The
 * ticks live in selection_, which can refuse a choice. After a change the model emits dataChanged
 * for the views, then choices_changed.
 */
#include "DuplicateSelectionModel.h"

#include "SizeFormat.h"
#include "WallClock.h"

namespace sorvane {

namespace {

QString size_text(std::uint64_t bytes)
{
    return QString::fromStdString(format_size(bytes_to_mib(bytes)));
}

}  // namespace

DuplicateSelectionModel::DuplicateSelectionModel(DuplicateSelection selection, QObject* parent)
    : QAbstractItemModel(parent), selection_(std::move(selection))
{
}

// This can alter ticks in many groups at once, so everything is announced rather than single rows.
void DuplicateSelectionModel::choose_all_but_oldest()
{
    selection_.choose_all_but_oldest();
    announce_all();
}

void DuplicateSelectionModel::clear_choices()
{
    selection_.clear();
    announce_all();
}

void DuplicateSelectionModel::announce_all()
{
    // One signal per group level keeps a large list quick to update.
    const int groups = rowCount();
    // Without groups there is no last row to name in the signal, and no choice can have changed.
    if (groups == 0)
        return;
    // A dataChanged range must lie under one parent, so the groups go in one signal and the copies
    // of each group in another.
    emit dataChanged(index(0, 0), index(groups - 1, 0), {Qt::CheckStateRole});
    for (int g = 0; g < groups; ++g) {
        const QModelIndex parent_index = index(g, 0);
        const int copies = rowCount(parent_index);
        if (copies > 0)
            emit dataChanged(index(0, 0, parent_index), index(copies - 1, 0, parent_index), {Qt::CheckStateRole});
    }
    emit choices_changed();
}

// Hands out an index only for a row that exists; otherwise it returns an invalid one. The negative
// row is ruled out first, so the casts to unsigned below are sound.
QModelIndex DuplicateSelectionModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid()) {
        if (static_cast<std::size_t>(row) >= selection_.groups().size())
            return {};
        return createIndex(row, column, kGroupRow);
    }
    // The parent is a copy, and copies have no children.
    if (parent.internalId() != kGroupRow)
        return {};
    const auto& group = selection_.groups()[static_cast<std::size_t>(parent.row())];
    if (static_cast<std::size_t>(row) >= group.files.size())
        return {};
    // The third copy of group 5 gets row 2 and internal id 5, from which parent() rebuilds the
    // group's index.
    return createIndex(row, column, static_cast<quintptr>(parent.row()));
}

// A group's parent is the invalid root index. For a copy, the internal id is the group's row.
QModelIndex DuplicateSelectionModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kGroupRow)
        return {};
    return createIndex(static_cast<int>(child.internalId()), 0, kGroupRow);
}

// An invalid parent stands for the root and gives the number of groups; a copy gives 0, which ends
// the tree there.
int DuplicateSelectionModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(selection_.groups().size());
    if (parent.internalId() != kGroupRow)
        return 0;
    return static_cast<int>(selection_.groups()[static_cast<std::size_t>(parent.row())].files.size());
}

int DuplicateSelectionModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant DuplicateSelectionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == kGroupRow) {
        const std::size_t g = static_cast<std::size_t>(index.row());
        const DuplicateGroup& group = selection_.groups()[g];
        if (role == Qt::DisplayRole)
            return QStringLiteral("每份 %1，共 %2 份").arg(size_text(group.size)).arg(group.files.size());
        // One chosen copy is enough for the partial mark. A group is never shown as fully checked.
        if (role == Qt::CheckStateRole)
            return selection_.chosen_in_group(g) == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
        return {};
    }
    // For a copy the group comes from the internal id and the place within the group from the row.
    const std::size_t g = static_cast<std::size_t>(index.internalId());
    const std::size_t f = static_cast<std::size_t>(index.row());
    const DuplicateCopy& copy = selection_.groups()[g].files[f];
    if (role == Qt::DisplayRole) {
        // A time that can't be formatted shows as "?", so the path still appears.
        const auto modified = WallClock::format_local(copy.found.mtime);
        return QString::fromStdString(copy.path) + QStringLiteral("  (") +
               QString::fromStdString(modified.value_or("?")) + QStringLiteral(")");
    }
    if (role == Qt::CheckStateRole)
        return selection_.chosen(g, f) ? Qt::Checked : Qt::Unchecked;
    return {};
}

// Accepts check-state edits only. It returns false when nothing was changed, and no signal is sent
// then.
bool DuplicateSelectionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // Partially checked counts as not chosen.
    const bool chosen = value.toInt() == Qt::Checked;
    if (index.internalId() == kGroupRow) {
        // A group can only be cleared as a whole: all of it is never chosen.
        if (chosen)
            return false;
        const std::size_t g = static_cast<std::size_t>(index.row());
        for (std::size_t f = 0; f < selection_.groups()[g].files.size(); ++f)
            selection_.set_chosen(g, f, false);
        // The group's own box and those of its copies have different parents, so they need
        // separate signals.
        emit dataChanged(index, index, {Qt::CheckStateRole});
        const int copies = rowCount(index);
        emit dataChanged(this->index(0, 0, index), this->index(copies - 1, 0, index), {Qt::CheckStateRole});
        emit choices_changed();
        return true;
    }
    const std::size_t g = static_cast<std::size_t>(index.internalId());
    // The selection has the last word; if it refuses, the tick stays as it was.
    if (!selection_.set_chosen(g, static_cast<std::size_t>(index.row()), chosen))
        return false;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // The group's mark depends on its copies: choosing the first one turns it from unchecked to
    // partial, so it must be redrawn too.
    const QModelIndex group_index = parent(index);
    emit dataChanged(group_index, group_index, {Qt::CheckStateRole});
    emit choices_changed();
    return true;
}

// Groups and copies get the same flags; which ticks are allowed is decided in setData, not here.
Qt::ItemFlags DuplicateSelectionModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QVariant DuplicateSelectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("重复文件");
    return {};
}

}  // namespace sorvane
