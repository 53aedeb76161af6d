/*
 * Builds the window that lists one category's items and lets the user untick those a clean should
 * keep. The model owns the ticks; the table, the filter box and the buttons act on it, and its
 * signals bring the labels and the folder button up to date. What may be done depends on the
 * ticking mode: only the free mode offers tick buttons and an accepting button, the others just a
 * closing one. The caller runs the dialog and reads the ticks back after it is accepted, so a
 * rejected dialog changes nothing outside itself.
 */
#include "ReviewDialog.h"

#include "CleanPageStyles.h"
#include "ContainingFolder.h"
#include "OpenFailure.h"
#include "PlatformServices.h"
#include "ReviewItemDelegate.h"
#include "SizeFormat.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvane {

namespace {

// Up to this many items the filter follows each key at once; a longer list
// waits for a short pause in the typing.
constexpr std::size_t kInstantFilterItems = 50000;

}  // namespace

// The order of construction matters: the model comes first because the note's text asks it for the
// ticking mode, and the signals are connected once the widgets their slots touch exist. Widgets,
// model and timer are children of the dialog and go with it.
ReviewDialog::ReviewDialog(const QString& category_name, ItemTicks ticks, ReviewItemModel::Ticking ticking,
                           bool folders, QWidget* parent)
    : QDialog(parent), folders_(folders)
{
    using Ticking = ReviewItemModel::Ticking;
    setObjectName(QStringLiteral("review_dialog"));
    setWindowTitle(QStringLiteral("查看: ") + category_name);
    setStyleSheet(clean_page_style::item_dialog());
    resize(900, 580);

    // Read before the move in the next statement, which leaves `ticks` unfit for reading.
    const std::size_t total = ticks.size();
    model_ = new ReviewItemModel(std::move(ticks), ticking, this);
    auto* layout = new QVBoxLayout(this);

    auto* note = new QLabel(note_text(), this);
    note->setObjectName(QStringLiteral("review_note"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* filter_row = new QHBoxLayout();
    filter_edit_ = new QLineEdit(this);
    filter_edit_->setObjectName(QStringLiteral("review_filter"));
    filter_edit_->setPlaceholderText(QStringLiteral("筛选名称或文件夹..."));
    filter_edit_->setClearButtonEnabled(true);
    filter_row->addWidget(filter_edit_, 1);
    shown_label_ = new QLabel(this);
    shown_label_->setObjectName(QStringLiteral("review_shown"));
    filter_row->addWidget(shown_label_);
    layout->addLayout(filter_row);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("review_view"));
    // Has to precede the column setup and the connection to the selection model below: the header
    // has no sections to size until a model is set, and setting one gives the view a new selection
    // model.
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setAlternatingRowColors(true);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideMiddle);
    view_->setItemDelegate(new ReviewItemDelegate(ReviewItemModel::kFolder, view_));
    // Fixed row heights: the view never measures a million rows.
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Text height plus 8 pixels of air: a font 16 pixels high gives rows of 24.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->resizeSection(ReviewItemModel::kName, 260);
    header->resizeSection(ReviewItemModel::kFolder, 350);
    header->resizeSection(ReviewItemModel::kSize, 100);
    // Overrides the interactive mode set for all columns above, so this one takes up the spare
    // width although it is not the last.
    header->setSectionResizeMode(ReviewItemModel::kModified, QHeaderView::Stretch);
    header->resizeSection(ReviewItemModel::kKind, 70);
    view_->setColumnHidden(ReviewItemModel::kKind, true);
    // Starts in the scan's own order; a click on a header sorts by that column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's current indicator, so the indicator must
    // already be cleared here, or the scan's order would be lost.
    view_->setSortingEnabled(true);
    layout->addWidget(view_, 1);

    auto* tick_row = new QHBoxLayout();
    select_all_button_ = new QPushButton(QStringLiteral("全选"), this);
    select_none_button_ = new QPushButton(QStringLiteral("全不选"), this);
    select_all_button_->setToolTip(QStringLiteral("勾选当前列出的全部项目"));
    select_none_button_->setToolTip(QStringLiteral("取消勾选当前列出的全部项目"));
    open_folder_button_ = new QPushButton(QStringLiteral("打开所在文件夹"), this);
    open_folder_button_->setObjectName(QStringLiteral("review_open_folder"));
    summary_label_ = new QLabel(this);
    summary_label_->setObjectName(QStringLiteral("review_summary"));
    tick_row->addWidget(select_all_button_);
    tick_row->addWidget(select_none_button_);
    tick_row->addWidget(open_folder_button_);
    tick_row->addStretch();
    tick_row->addWidget(summary_label_);
    layout->addLayout(tick_row);
    select_all_button_->setVisible(ticking == Ticking::free);
    select_none_button_->setVisible(ticking == Ticking::free);
    // The bin lists its items by where they were before they were deleted:
    // they are no longer in that folder.
    open_folder_button_->setVisible(ticking != Ticking::whole_only);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    if (ticking == Ticking::free) {
        auto* accept = new QPushButton(QStringLiteral("确定"), this);
        accept->setObjectName(QStringLiteral("review_accept"));
        auto* cancel = new QPushButton(QStringLiteral("取消"), this);
        cancel->setObjectName(QStringLiteral("review_cancel"));
        buttons->addWidget(accept);
        buttons->addWidget(cancel);
        connect(accept, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Enter keeps what the user unticked: dropping a choice to keep a
        // file must take a deliberate "取消" or Escape, which drop only what
        // changed since the list was opened.
        accept->setDefault(true);
    } else {
        // This button rejects, so in these modes it never hands ticks back to the caller.
        auto* close = new QPushButton(QStringLiteral("关闭"), this);
        buttons->addWidget(close);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        close->setDefault(true);
    }
    layout->addLayout(buttons);

    // Starting a running timer restarts it, so the filter runs 250 ms after the last change: keys
    // at 0, 100 and 200 ms give one pass at 450 ms.
    filter_timer_ = new QTimer(this);
    filter_timer_->setSingleShot(true);
    filter_timer_->setInterval(250);
    connect(filter_timer_, &QTimer::timeout, this, &ReviewDialog::apply_filter);
    // Enter in the filter box filters at once and stays in the list.
    filter_edit_->installEventFilter(this);
    // Space in the list ticks what is selected, not only the current cell.
    view_->installEventFilter(this);
    // The limit is held against the whole list, not the rows now shown: 50000 items filter on each
    // change, 50001 wait for the timer, however few rows an earlier filter left.
    connect(filter_edit_, &QLineEdit::textChanged, this, [this, total] {
        if (total <= kInstantFilterItems)
            apply_filter();
        else
            filter_timer_->start();
    });
    connect(select_all_button_, &QPushButton::clicked, this, [this] { model_->set_shown_ticked(true); });
    connect(select_none_button_, &QPushButton::clicked, this, [this] { model_->set_shown_ticked(false); });
    connect(open_folder_button_, &QPushButton::clicked, this, &ReviewDialog::open_current_folder);
    connect(model_, &ReviewItemModel::ticks_changed, this, &ReviewDialog::update_summary);
    connect(model_, &QAbstractItemModel::modelReset, this, &ReviewDialog::update_summary);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &ReviewDialog::update_open_button);
    // A reset clears the current index without emitting currentChanged, so without this connection
    // the button would stay enabled with no row to open.
    connect(model_, &QAbstractItemModel::modelReset, this, &ReviewDialog::update_open_button);
    update_summary();
    update_open_button();
}

QString ReviewDialog::note_text() const
{
    switch (model_->ticking()) {
    case ReviewItemModel::Ticking::whole_only:
        return QStringLiteral("回收站只能整体清空：这里列出其中的全部项目，不能取消勾选单个项目。");
    case ReviewItemModel::Ticking::report_only:
        return QStringLiteral("这些项目仅供查看，清理时不会删除。");
    case ReviewItemModel::Ticking::free:
        break;
    }
    return QStringLiteral("取消勾选的项目会在下次清理时保留（文件夹连同其中的一切）。重新扫描或切换磁盘后，全部项目恢复勾选。");
}

// The model's listing mode and the column's visibility change together here; the constructor
// leaves the column hidden, so the caller turns this on before showing the dialog.
void ReviewDialog::set_bin_listing(bool on)
{
    model_->set_bin_listing(on);
    view_->setColumnHidden(ReviewItemModel::kKind, !on);
}

// Gives the selected rows one common state, the opposite of the leading row's. With rows 2, 5 and
// 7 selected and 5 current and ticked, all three end unticked, whatever 2 and 7 were.
void ReviewDialog::toggle_selected()
{
    std::vector<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    const QModelIndex current = view_->currentIndex();
    // A row can be current without being selected, for instance after a Ctrl+click has deselected
    // it; the key then acts on that row alone.
    if (rows.empty() && current.isValid())
        rows.push_back(current.row());
    if (rows.empty())
        return;
    // One state for all of them, as a file manager does: the current row
    // (else the first selected) decides which.
    const int leading = current.isValid() && std::find(rows.begin(), rows.end(), current.row()) != rows.end()
                            ? current.row()
                            : rows.front();
    const bool ticked = model_->index(leading, ReviewItemModel::kName).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model_->set_rows_ticked(rows, !ticked);
}

// Sees the keys of the table and the filter box before they do. Returning true swallows the key;
// everything else goes on to the base class.
bool ReviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
            model_->ticking() == ReviewItemModel::Ticking::free) {
            // The key is swallowed afterwards, or the view could handle it too and toggle the
            // current cell a second time.
            toggle_selected();
            return true;
        }
    }
    if (watched == filter_edit_ && event->type() == QEvent::KeyPress) {
        // Key_Return is the main key and Key_Enter the keypad's. Passed on, either would press the
        // dialog's default button and close it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            apply_filter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReviewDialog::apply_filter()
{
    // Drops a pass still waiting from the typing, so that Enter within the pause does not filter
    // the same text twice.
    filter_timer_->stop();
    model_->set_filter(filter_edit_->text());
}

void ReviewDialog::update_summary()
{
    const ItemTicks& t = model_->ticks();
    const QString unit = folders_ ? QStringLiteral("个文件夹") : QStringLiteral("个文件");
    if (model_->ticking() == ReviewItemModel::Ticking::report_only) {
        summary_label_->setText(QStringLiteral("共 %1 %2").arg(t.size()).arg(unit));
    } else {
        summary_label_->setText(QStringLiteral("已勾选 %1 %2，共 %3")
                                    .arg(t.ticked_count())
                                    .arg(unit)
                                    .arg(QString::fromStdString(format_size(t.ticked_bytes().mib()))));
    }
    // Asks the model for the filter, not the edit box: during the typing pause the box is ahead of
    // the rows on screen. With 12 of 200 items matching, the label reads 12 / 200.
    shown_label_->setText(model_->filter().isEmpty()
                              ? QStringLiteral("共 %1 项").arg(t.size())
                              : QStringLiteral("显示 %1 / %2 项").arg(model_->rowCount()).arg(t.size()));
}

void ReviewDialog::update_open_button()
{
    open_folder_button_->setEnabled(view_->currentIndex().isValid());
}

void ReviewDialog::open_current_folder()
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return;
    const QString path = model_->path_at(current.row());
    const Status shown = platform_services().show_in_folder(path.toStdString());
    if (shown)
        return;
    // Named as the user knows it: the item's folder, in Windows form.
    const auto folder = containing_folder(path.toStdString());
    // Looked up only after the failure, to choose between the two causes the message can give.
    // Without a containing folder the lookup is skipped and the message names the item's own path.
    const bool still_there = folder && platform_services().file_info(*folder).ok();
    QMessageBox::warning(this, QStringLiteral("提示"),
                         open_failure_text(QStringLiteral("所在文件夹"),
                                           QString::fromStdString(folder.value_or(path.toStdString())), shown.error(),
                                           still_there));
}

}  // namespace sorvane
