/*
 * Presents a scan's item store as a table that can be filtered, sorted and ticked. rows_ holds
 * store indices in display order, and a shown row is turned into an item through it; ticks are
 * kept per item, so they survive both filtering and sorting. A new filter resets the model,
 * rebuilds rows_ from the whole store and sorts it again, while a sort only reorders rows_ and
 * moves the persistent indexes along. Tick changes arrive through setData or the two bulk setters
 * and end in dataChanged followed by ticks_changed.
 */
#include "ReviewItemModel.h"

#include "CleanerRecords.h"
#include "SizeFormat.h"
#include "WallClock.h"
#include "WindowsPath.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QStyle>

#include <algorithm>
#include <tuple>
#include <utility>
#include <numeric>

namespace sorvane {

namespace {

// Above this many rows a sort or a filter takes long enough to be seen.
constexpr std::size_t kBusyCursorRows = 200000;

// Shows the wait cursor for as long as the object lives. Override cursors stack, so a copy's
// destructor would pop one that was never pushed; hence no copying.
class BusyCursor {
public:
    // The cast gives null when the application object is not a QGuiApplication, and the cursor is
    // then left alone. on_ keeps the answer so that the destructor pops exactly when the
    // constructor pushed.
    explicit BusyCursor(std::size_t rows) : on_(rows >= kBusyCursorRows && qobject_cast<QGuiApplication*>(qApp))
    {
        if (on_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (on_)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool on_;
};

using WindowsPath::ascii_lower;

// Letters A-Z compared without case, everything else byte by byte: in UTF-8
// that is the order of the characters.
int compare_folded(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned char because plain char may be signed: byte 0xE6 would then be
        // negative and sort before 'a' instead of after it.
        const auto x = static_cast<unsigned char>(ascii_lower(a[i]));
        const auto y = static_cast<unsigned char>(ascii_lower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Folds the haystack only. The needle must already be in lower case, or its capitals would never
// match.
bool contains_folded(std::string_view haystack, const std::string& lower_needle)
{
    const auto it = std::search(haystack.begin(), haystack.end(), lower_needle.begin(), lower_needle.end(),
                                [](char h, char n) { return ascii_lower(h) == n; });
    return it != haystack.end();
}

QString text_of(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

// "C:\Temp\" is shown as "C:\Temp"; a drive root keeps its backslash.
QString folder_text(const std::string& folder)
{
    if (folder.size() > 3 && folder.back() == '\\')
        return text_of(std::string_view(folder).substr(0, folder.size() - 1));
    return text_of(folder);
}

bool is_ascii(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

ReviewItemModel::ReviewItemModel(ItemTicks ticks, Ticking ticking, QObject* parent)
    : QAbstractTableModel(parent), ticks_(std::move(ticks)), ticking_(ticking)
{
    rebuild_rows();
}

void ReviewItemModel::set_bin_listing(bool on)
{
    if (bin_listing_ == on)
        return;
    bin_listing_ = on;
    // The rows stay as they are, so no reset is needed: the flag changes just the title of the
    // time column and whether folders show a size.
    emit headerDataChanged(Qt::Horizontal, kModified, kModified);
    if (rowCount() > 0)
        emit dataChanged(index(0, kSize), index(rowCount() - 1, kSize), {Qt::DisplayRole});
}

QString ReviewItemModel::path_at(int row) const
{
    return QString::fromStdString(ticks_.items()->path(item_at(row)));
}

QString ReviewItemModel::size_text(std::uint64_t bytes)
{
    // 1023 gives "1023 B", 1536 gives "1.5 KB", and 1048576 is the first value handed to
    // format_size.
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1048576)
        return QString::fromStdString(format_fixed(static_cast<double>(bytes) / 1024.0, 1)) + QStringLiteral(" KB");
    return QString::fromStdString(format_size(bytes_to_mib(bytes)));
}

void ReviewItemModel::set_filter(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Compared after trimming, so a space typed at the end does not reset the model, which would
    // drop the view's selection.
    if (trimmed == filter_)
        return;
    filter_ = trimmed;
    filter_ascii_lower_.clear();
    filter_is_ascii_ = is_ascii(filter_);
    // An ASCII filter is searched for in the stored UTF-8 bytes directly, without making a QString
    // per item. That cannot hit the middle of a multi-byte character, whose bytes are all 0x80 or
    // above. Other filters need Qt's Unicode case comparison.
    if (filter_is_ascii_)
        filter_ascii_lower_ = filter_.toLower().toStdString();
    beginResetModel();
    rebuild_rows();
    endResetModel();
}

// folder_matches remembers the folder test per folder: -1 not tested yet, 0 no, 1 yes. A thousand
// files in one folder cost one folder search, and if the folder matches, their names are not
// searched at all. A filter with a backslash bypasses this and tests each full path.
bool ReviewItemModel::matches(std::size_t item, std::vector<std::int8_t>& folder_matches) const
{
    const ScanItemStore& store = *ticks_.items();
    auto holds = [&](std::string_view text) {
        return filter_is_ascii_ ? contains_folded(text, filter_ascii_lower_) : text_of(text).contains(filter_, Qt::CaseInsensitive);
    };
    // A filter with a backslash in it may span the folder and the name.
    if (filter_.contains(QLatin1Char('\\')))
        return holds(store.path(item));
    std::int8_t& folder_match = folder_matches[store.folder_index(item)];
    if (folder_match < 0)
        folder_match = holds(store.folder(item)) ? 1 : 0;
    return folder_match == 1 || holds(store.name(item));
}

// Rows come and go here without any signal, so a call after construction must sit between
// beginResetModel and endResetModel, as in set_filter.
void ReviewItemModel::rebuild_rows()
{
    const ScanItemStore* store = ticks_.items();
    const std::size_t n = store ? store->size() : 0;
    BusyCursor busy(n);
    rows_.clear();
    if (filter_.isEmpty()) {
        rows_.resize(n);
        std::iota(rows_.begin(), rows_.end(), 0u);
    } else {
        std::vector<std::int8_t> folder_matches(store->folder_count(), -1);
        for (std::size_t i = 0; i < n; ++i) {
            if (matches(i, folder_matches))
                rows_.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // rows_ is in store order at this point; sorting again keeps the user's chosen order across a
    // filter change.
    sort_rows();
}

// Gives each folder its place in name order, so that sorting compares integers instead of path
// texts. If the sorted order is folders 2, 0, 1, the table becomes {1, 2, 0}. It is kept between
// sorts and rebuilt when its length differs from the store's folder count.
const std::vector<std::uint32_t>& ReviewItemModel::folder_ranks() const
{
    const ScanItemStore& store = *ticks_.items();
    if (folder_ranks_.size() == store.folder_count())
        return folder_ranks_;
    std::vector<std::uint32_t> order(store.folder_count());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = compare_folded(store.folder_at(a), store.folder_at(b));
        return c != 0 ? c < 0 : store.folder_at(a) < store.folder_at(b);
    });
    folder_ranks_.assign(order.size(), 0);
    for (std::size_t place = 0; place < order.size(); ++place)
        folder_ranks_[order[place]] = static_cast<std::uint32_t>(place);
    return folder_ranks_;
}

namespace {

// The first 16 bytes of a name, letters folded, as two numbers that compare
// like the bytes do: most comparisons of a sort end there, without touching
// the names themselves.
std::pair<std::uint64_t, std::uint64_t> folded_prefix(std::string_view name)
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        // Short names are padded with zeros, which sort below other bytes: "ab" gives high
        // 0x6162000000000000 and low 0. Equal prefixes say nothing about the rest of the names, so
        // sort_rows still compares those in full.
        const std::uint64_t byte = i < name.size() ? static_cast<unsigned char>(ascii_lower(name[i])) : 0;
        if (i < 8)
            high = (high << 8) | byte;
        else
            low = (low << 8) | byte;
    }
    return {high, low};
}

// Decided by key, then key2; item is the store index. A column without a second key leaves key2 at
// 0, so equal keys fall through to the later tie-breaks.
struct KeyedRow {
    std::uint64_t key = 0;
    std::uint64_t key2 = 0;
    std::uint32_t item = 0;
};

}  // namespace

void ReviewItemModel::sort_rows()
{
    // Ascending store indices are the scan's own order, so this restores it after any earlier
    // sort, whatever sort_order_ says. Empty rows must leave here too, because the store pointer
    // may be null then and is dereferenced below.
    if (sort_column_ < 0 || rows_.empty()) {
        std::sort(rows_.begin(), rows_.end());
        return;
    }
    const ScanItemStore& store = *ticks_.items();
    const std::vector<std::uint32_t>& ranks = folder_ranks();
    // Each row gets its sort key once; the sort then compares numbers held
    // side by side, which is what keeps a million rows quick.
    std::vector<KeyedRow> keyed(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const std::uint32_t item = rows_[r];
        KeyedRow& k = keyed[r];
        k.item = item;
        switch (sort_column_) {
        case kName:
            std::tie(k.key, k.key2) = folded_prefix(store.name(item));
            break;
        case kFolder:
            k.key = ranks[store.folder_index(item)];
            k.key2 = folded_prefix(store.name(item)).first;
            break;
        case kSize:
            k.key = store.bytes(item);
            break;
        case kKind:
            k.key = store.is_folder(item) ? 0 : 1;  // folders first, as a file manager lists them
            break;
        case kModified:
            // Unknown times first, then oldest to newest.
            if (const auto t = store.mtime(item)) {
                // Flipping the top bit makes signed seconds compare correctly as unsigned numbers:
                // -1 becomes 0x7FFFFFFFFFFFFFFF, just below 0, which becomes 0x8000000000000000.
                k.key = static_cast<std::uint64_t>(t->seconds) ^ (std::uint64_t{1} << 63);
                // The +1 keeps a known time apart from an unknown one, whose keys are both 0, even
                // at the lowest possible seconds value.
                k.key2 = static_cast<std::uint64_t>(t->nanoseconds) + 1;
            }
            break;
        default:
            break;
        }
    }
    auto by_name = [&](std::uint32_t a, std::uint32_t b) -> int {
        const int c = compare_folded(store.name(a), store.name(b));
        if (c != 0)
            return c;
        return store.name(a).compare(store.name(b));
    };
    // Every order is total (the scan's order breaks the last ties), so that
    // equal sizes or names never shuffle between two sorts.
    auto compare = [&](const KeyedRow& a, const KeyedRow& b) -> int {
        if (a.key != b.key)
            return a.key < b.key ? -1 : 1;
        if (a.key2 != b.key2)
            return a.key2 < b.key2 ? -1 : 1;
        int c = 0;
        if (sort_column_ == kName) {
            c = by_name(a.item, b.item);
            if (c == 0 && ranks[store.folder_index(a.item)] != ranks[store.folder_index(b.item)])
                c = ranks[store.folder_index(a.item)] < ranks[store.folder_index(b.item)] ? -1 : 1;
        } else if (sort_column_ == kFolder) {
            c = by_name(a.item, b.item);
        }
        if (c != 0)
            return c;
        return a.item == b.item ? 0 : (a.item < b.item ? -1 : 1);
    };
    const bool ascending = sort_order_ == Qt::AscendingOrder;
    std::sort(keyed.begin(), keyed.end(), [&](const KeyedRow& a, const KeyedRow& b) {
        // Descending tests c > 0 rather than negating c < 0, since std::sort needs a comparison
        // that is false for equal elements. The whole order is reversed, ties included, so unknown
        // times come last.
        const int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    for (std::size_t r = 0; r < rows_.size(); ++r)
        rows_[r] = keyed[r].item;
}

void ReviewItemModel::sort(int column, Qt::SortOrder order)
{
    sort_column_ = column < kColumnCount ? column : -1;
    sort_order_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, because views save their selection as persistent indexes in response
    // to it. The items behind them must be noted before sort_rows overwrites rows_.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> items_before;
    items_before.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        items_before.push_back(rows_[static_cast<std::size_t>(index.row())]);
    {
        BusyCursor busy(rows_.size());
        sort_rows();
    }
    // The selection and the current row follow their items to the new places.
    if (!before.isEmpty()) {
        // Maps a store index to its new row. It is sized for all items because a filtered rows_
        // can still hold high store indices. Sorting drops no row, so each remembered item is
        // found again.
        std::vector<int> row_of(ticks_.size(), -1);
        for (std::size_t r = 0; r < rows_.size(); ++r)
            row_of[rows_[r]] = static_cast<int>(r);
        QModelIndexList after;
        for (int k = 0; k < before.size(); ++k)
            after << index(row_of[items_before[static_cast<std::size_t>(k)]], before[k].column());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // The sort arrow is part of the header text, so both the old and the new sorted column need
    // fresh titles.
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void ReviewItemModel::set_shown_ticked(bool on)
{
    if (ticking_ != Ticking::free || rows_.empty())
        return;
    // Items hidden by the filter are not in rows_ and keep their ticks.
    ticks_.set_ticked(rows_, on);
    emit dataChanged(index(0, kName), index(rowCount() - 1, kName), {Qt::CheckStateRole});
    emit ticks_changed();
}

void ReviewItemModel::set_rows_ticked(const std::vector<int>& rows, bool on)
{
    if (ticking_ != Ticking::free || rows.empty())
        return;
    std::vector<std::uint32_t> items;
    items.reserve(rows.size());
    int first = rowCount();
    int last = -1;
    // Rows out of range are skipped. The single notice spans the lowest to the highest valid row:
    // 7, 2 and 5 announce rows 2 to 7, which may include unchanged ones.
    for (int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        items.push_back(rows_[static_cast<std::size_t>(row)]);
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (items.empty())
        return;
    ticks_.set_ticked(items, on);
    emit dataChanged(index(first, kName), index(last, kName), {Qt::CheckStateRole});
    emit ticks_changed();
}

int ReviewItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReviewItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ReviewItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ScanItemStore& store = *ticks_.items();
    const std::size_t item = item_at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case kName:
            return text_of(store.name(item));
        case kFolder:
            return folder_text(store.folder(item));
        case kSize:
            // An empty folder has no size to show; a folder in the bin has its tree's.
            return store.is_folder(item) && !bin_listing_ ? QString() : size_text(store.bytes(item));
        case kModified: {
            const auto mtime = store.mtime(item);
            if (!mtime)
                return QString();
            return QString::fromStdString(WallClock::format_local(*mtime).value_or(LargeFileEntry::kUnknownTime));
        }
        case kKind:
            return store.is_folder(item) ? QStringLiteral("文件夹") : QStringLiteral("文件");
        default:
            return {};
        }
    case Qt::CheckStateRole:
        // No value here means that views draw no box. whole_only does get one, but it stays fixed
        // because flags() leaves out the checkable flag and setData() refuses the edit.
        if (index.column() != kName || ticking_ == Ticking::report_only)
            return {};
        return ticks_.ticked(item) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        if (index.column() != kName || !qobject_cast<QApplication*>(qApp))
            return {};
        return QApplication::style()->standardIcon(store.is_folder(item) ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    case Qt::ToolTipRole:
        // The whole path, which the folder column shows only the end of.
        if (index.column() == kName || index.column() == kFolder)
            return QString::fromStdString(store.path(item));
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == kSize)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool ReviewItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || ticking_ != Ticking::free || !index.isValid() || index.column() != kName)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    const std::size_t item = item_at(index.row());
    // Already in the requested state: the edit counts as accepted, but no signal is sent, so
    // listeners do no needless work.
    if (ticks_.ticked(item) == on)
        return true;
    ticks_.set_ticked(item, on);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit ticks_changed();
    return true;
}

Qt::ItemFlags ReviewItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == kName && ticking_ == Ticking::free)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ReviewItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The sorted column says so in its own text: the style's arrow is lost
    // on the dark header.
    const QString arrow = section != sort_column_ ? QString()
                          : sort_order_ == Qt::AscendingOrder ? QStringLiteral(" ▲")
                                                              : QStringLiteral(" ▼");
    return section_title(section) + arrow;
}

QString ReviewItemModel::section_title(int section) const
{
    switch (section) {
    case kName:
        return QStringLiteral("名称");
    case kFolder:
        return QStringLiteral("所在文件夹");
    case kSize:
        return QStringLiteral("大小");
    case kModified:
        return bin_listing_ ? QStringLiteral("删除时间") : QStringLiteral("修改时间");
    case kKind:
        return QStringLiteral("类型");
    default:
        return {};
    }
}

}  // namespace sorvane
