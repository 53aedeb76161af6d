// Looking through a category's items before a clean.
#include "MainWindow.h"

#include "DuplicatesDialog.h"
#include "ReviewDialog.h"
#include "ReviewRowDelegate.h"
#include "ScanFigures.h"
#include "SizeFormat.h"

#include <QListWidget>

namespace sorvane {

void MainWindow::review_category(const std::string& key)
{
    // The lists belong to the last scan: while a worker runs they are being
    // replaced (a scan) or acted on (a clean, whose choices are already made).
    if (worker_busy()) {
        refuse_while_busy();
        return;
    }
    if (key == "duplicate_files") {
        // The duplicates are chosen copy by copy, group by group.
        choose_duplicates();
        return;
    }
    const CategoryResult* result = scan_results.find(key);
    if (!result || !result->items)
        return;
    using Ticking = ReviewItemModel::Ticking;
    // The bin is emptied as a whole; a report-only category removes nothing.
    const Ticking ticking =
        key == "recycle_bin" ? Ticking::whole_only : (is_report_only(key) ? Ticking::report_only : Ticking::free);
    const ItemTicks* earlier = review_choices.find(key);
    ReviewDialog dialog(result->name, earlier ? *earlier : ItemTicks(result->items), ticking, key == "empty_folders",
                        this);
    if (key == "recycle_bin")
        dialog.set_bin_listing(true);
    const quint64 opened_on = scan_generation;
    if (dialog.exec() != QDialog::Accepted || ticking != Ticking::free)
        return;
    // The ticks belong to the items of the scan the list was opened on: a
    // scan begun meanwhile (the quick clean's timer runs in the dialog's
    // event loop) has items of its own.
    if (opened_on != scan_generation || worker_busy())
        return;
    review_choices.set(key, dialog.ticks());
    note_review_on_row(key);
    update_cleanable_figures();
}

void MainWindow::note_review_on_row(const std::string& key)
{
    const ItemTicks* ticks = review_choices.find(key);
    const QString wanted = QString::fromStdString(key);
    for (int i = 0; i < result_list->count(); ++i) {
        QListWidgetItem* row = result_list->item(i);
        if (row->data(ReviewRowDelegate::kKeyRole).toString() != wanted)
            continue;
        QString text = row->data(ReviewRowDelegate::kBaseTextRole).toString();
        if (ticks && !ticks->all_ticked())
            text += QStringLiteral(" (保留 %1 项)").arg(ticks->size() - ticks->ticked_count());
        row->setText(text);
    }
}

void MainWindow::clear_review_choices()
{
    review_choices.clear();
}


}  // namespace sorvane
