/*
 * Shows groups of duplicate files and their copies as a tree without building any nodes. The
 * internal id of an index holds the whole position: a group row carries kGroupRow, a copy carries
 * the row number of its group. Edits go to the selection first, which may refuse them, and only
 * then do signals tell the views to read the rows again. Rows are never inserted or removed after
 * construction, so the set of groups has to stay as it was given.
 */
#include "DuplicateSelectionModel.h"

#include "DiskCleaner.h"
#include "SizeFormat.h"
#include "WallClock.h"

#include <QStringList>

namespace sorvane {

namespace {

QString size_text(std::uint64_t bytes)
{
    return QString::fromStdString(format_size(bytes_to_mib(bytes)));
}

QString reason_text(DuplicateSelection::KeepReason reason)
{
    switch (reason) {
    case DuplicateSelection::KeepReason::OutsideCleanedPlaces: return QStringLiteral("不在清理范围内");
    case DuplicateSelection::KeepReason::InUserFolder: return QStringLiteral("在个人文件夹中");
    case DuplicateSelection::KeepReason::Oldest: return QStringLiteral("最旧");
    case DuplicateSelection::KeepReason::Newest: return QStringLiteral("最新");
    case DuplicateSelection::KeepReason::ShortestPath: return QStringLiteral("路径最短");
    case DuplicateSelection::KeepReason::FirstInPathOrder: return QStringLiteral("路径排序在前");
    }
    // Reached only by a value that none of the cases names.
    return {};
}

QString reasons_text(const std::vector<DuplicateSelection::KeepReason>& reasons)
{
    QStringList parts;
    for (const auto reason : reasons)
        parts << reason_text(reason);
    return parts.join(QStringLiteral("、"));
}

// Looks the key up in the category table; a key that is not there is shown as it stands, so the
// text never lacks a name.
QString category_name(const std::string& key)
{
    for (const Category& c : category_table()) {
        if (key == c.key)
            return QString::fromUtf8(c.name);
    }
    return QString::fromStdString(key);
}

}  // namespace

DuplicateSelectionModel::DuplicateSelectionModel(DuplicateSelection selection, QObject* parent)
    : QAbstractItemModel(parent), selection_(std::move(selection))
{
}

void DuplicateSelectionModel::choose_automatically()
{
    selection_.choose_automatically();
    announce_all();
}

// Takes the group from the internal id and the copy from the row. A group row is turned away
// first, since its id is the marker and not a group number. Signals go out only once the selection
// has accepted the change.
bool DuplicateSelectionModel::keep_only(const QModelIndex& index)
{
    if (!index.isValid() || index.internalId() == kGroupRow)
        return false;
    if (!selection_.keep_only(static_cast<std::size_t>(index.internalId()), static_cast<std::size_t>(index.row())))
        return false;
    announce_group(parent(index));
    emit choices_changed();
    return true;
}

// Refreshes one group after a change inside it. The group row needs only its tick redrawn, while
// the copies also need their text, because the reason shown for a kept copy depends on what is
// chosen elsewhere in the group. It does not emit choices_changed; its callers do that.
void DuplicateSelectionModel::announce_group(const QModelIndex& group_index)
{
    emit dataChanged(group_index, group_index, {Qt::CheckStateRole});
    // An empty group must not reach the signal below, as its last row would be -1.
    const int copies = rowCount(group_index);
    if (copies > 0)
        emit dataChanged(index(0, 0, group_index), index(copies - 1, 0, group_index),
                         {Qt::CheckStateRole, Qt::DisplayRole});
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
    // Without groups nothing can have changed, so choices_changed is not emitted either.
    if (groups == 0)
        return;
    emit dataChanged(index(0, 0), index(groups - 1, 0), {Qt::CheckStateRole});
    // A dataChanged range has to lie under a single parent, so the copies take one signal for each
    // group.
    for (int g = 0; g < groups; ++g) {
        const QModelIndex parent_index = index(g, 0);
        const int copies = rowCount(parent_index);
        if (copies > 0)
            emit dataChanged(index(0, 0, parent_index), index(copies - 1, 0, parent_index),
                             {Qt::CheckStateRole, Qt::DisplayRole});
    }
    emit choices_changed();
}

QModelIndex DuplicateSelectionModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid()) {
        if (static_cast<std::size_t>(row) >= selection_.groups().size())
            return {};
        return createIndex(row, column, kGroupRow);
    }
    // Copies are leaves: nothing can be placed below them.
    if (parent.internalId() != kGroupRow)
        return {};
    const auto& group = selection_.groups()[static_cast<std::size_t>(parent.row())];
    if (static_cast<std::size_t>(row) >= group.files.size())
        return {};
    // The third copy in group 5 becomes row 2 with internal id 5, from which parent() finds group
    // row 5 again.
    return createIndex(row, column, static_cast<quintptr>(parent.row()));
}

// Undoes the encoding made by index(): the id of a copy is the row of its group. Group rows are
// top level and have no parent.
QModelIndex DuplicateSelectionModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kGroupRow)
        return {};
    return createIndex(static_cast<int>(child.internalId()), 0, kGroupRow);
}

// An invalid parent stands for the root and gives the number of groups, a group row gives its
// copies, and a copy gives 0.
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
        if (role == Qt::CheckStateRole)
            return selection_.chosen_in_group(g) == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
        return {};
    }
    // For a copy the id is the group and the row is the file within it; for the group row above,
    // the row itself was the group.
    const std::size_t g = static_cast<std::size_t>(index.internalId());
    const std::size_t f = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole)
        return copy_text(g, f);
    if (role == Qt::CheckStateRole)
        return selection_.chosen(g, f) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool DuplicateSelectionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // Only a full tick counts as choosing; a partly ticked value clears, like an unticked one.
    const bool chosen = value.toInt() == Qt::Checked;
    if (index.internalId() == kGroupRow) {
        // A group can only be cleared as a whole: all of it is never chosen.
        if (chosen)
            return false;
        // The copies are cleared one after another, and a single round of signals then covers the
        // whole group.
        const std::size_t g = static_cast<std::size_t>(index.row());
        for (std::size_t f = 0; f < selection_.groups()[g].files.size(); ++f)
            selection_.set_chosen(g, f, false);
        announce_group(index);
        emit choices_changed();
        return true;
    }
    const std::size_t g = static_cast<std::size_t>(index.internalId());
    if (!selection_.set_chosen(g, static_cast<std::size_t>(index.row()), chosen))
        return false;
    // Which copies are kept, and why, changes for the whole group.
    announce_group(parent(index));
    emit choices_changed();
    return true;
}

// Builds the path, the local modification time ("?" if it can't be formatted) and, where one
// applies, the category whose clean covers the copy. The ending depends on the state of the group.
// Take three copies with copy 0 as the automatic keeper: with nothing chosen, only copy 0 gets a
// suggestion; with copy 1 chosen, copy 0 shows the rules that keep it and copy 2 shows the user's
// choice; with copy 0 chosen, both others show the user's choice.
QString DuplicateSelectionModel::copy_text(std::size_t g, std::size_t f) const
{
    const DuplicateGroup& group = selection_.groups()[g];
    const DuplicateCopy& copy = group.files[f];
    const auto modified = WallClock::format_local(copy.found.mtime);
    QString text = QString::fromStdString(copy.path) + QStringLiteral("  (") +
                   QString::fromStdString(modified.value_or("?")) + QStringLiteral(")");
    if (!copy.cleaned_by.empty())
        text += QStringLiteral("  [在「%1」的清理范围内]").arg(category_name(copy.cleaned_by));
    // A chosen copy is going to be removed, so it gets no reason for being kept.
    if (selection_.chosen(g, f))
        return text;
    const bool automatic = f == DuplicateSelection::automatic_keeper(group);
    // This has to come before the wording for kept copies, which makes sense only once something
    // in the group is chosen.
    if (selection_.chosen_in_group(g) == 0) {
        // Nothing chosen yet: which copy the automatic choice would keep.
        if (automatic)
            text += QStringLiteral("  建议保留: ") + reasons_text(DuplicateSelection::keep_reasons(group));
        return text;
    }
    if (automatic)
        return text + QStringLiteral("  保留: ") + reasons_text(DuplicateSelection::keep_reasons(group));
    return text + QStringLiteral("  保留: 你的选择");
}

// Group rows and copies get the same flags; which ticks are accepted is settled in setData().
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
