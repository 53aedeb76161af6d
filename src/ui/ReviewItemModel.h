#pragma once

#include "ItemTicks.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace sorvane {

// The items of one category's scan as a table: name, folder, size and time,
// with a tick per item. Built for a million rows: the rows are indices into
// the scan's store, filtered and sorted here rather than by a proxy, and
// texts are made only for the rows on screen.
class ReviewItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // kKind says file or folder; the dialog shows it where a list mixes them (the bin).
    enum Column { kName, kFolder, kSize, kModified, kKind, kColumnCount };
    enum class Ticking {
        free,         // each item can be unticked
        whole_only,   // everything goes or nothing does (the recycle bin): ticks shown, fixed
        report_only,  // nothing is removed: no ticks at all
    };

    ReviewItemModel(ItemTicks ticks, Ticking ticking, QObject* parent = nullptr);

    const ItemTicks& ticks() const { return ticks_; }
    Ticking ticking() const { return ticking_; }
    // The items are a recycle bin's: the time column is when each was
    // deleted, and a folder (deleted whole) shows its size.
    void set_bin_listing(bool on);
    bool bin_listing() const { return bin_listing_; }
    // The store index of a row as it is shown now.
    std::size_t item_at(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    QString path_at(int row) const;

    // Keeps the items whose folder or name holds `text`, letters compared
    // without case; an empty text shows everything.
    void set_filter(const QString& text);
    const QString& filter() const { return filter_; }
    // Ticks or unticks every row the filter shows now, with one change notice.
    void set_shown_ticked(bool on);
    // The same for these rows (as shown now), with one change notice.
    void set_rows_ticked(const std::vector<int>& rows, bool on);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A column below 0 restores the scan's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A size as a person reads it: bytes and KB below a MiB, then the usual MB and GB.
    static QString size_text(std::uint64_t bytes);

signals:
    void ticks_changed();

private:
    void rebuild_rows();
    bool matches(std::size_t item, std::vector<std::int8_t>& folder_matches) const;
    void sort_rows();
    const std::vector<std::uint32_t>& folder_ranks() const;
    QString section_title(int section) const;

    ItemTicks ticks_;
    Ticking ticking_;
    bool bin_listing_ = false;
    std::vector<std::uint32_t> rows_;
    QString filter_;
    bool filter_is_ascii_ = true;
    std::string filter_ascii_lower_;  // the filter as bytes, when it is plain ASCII
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
    mutable std::vector<std::uint32_t> folder_ranks_;  // folder index -> place in name order
};

}  // namespace sorvane
