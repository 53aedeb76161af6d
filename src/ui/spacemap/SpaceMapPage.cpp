/*
 * Shows where disk space went: a scan builds a size tree, and one folder of it at a time appears
 * as a map beside a list. start_scan leads through on_scan_finished to show_tree, which has
 * worker_ prepare the index, groups and figures; request_drawing then posts a drawing, and
 * show_frame puts it in the view. Worker results return as queued calls, so the page's fields
 * change on the GUI thread, and results for an earlier tree are dropped. Removed entries gather in
 * removed_entries_ and leave the tree in one worker task, while updating_tree_ holds off the
 * readers here.
 */
#include "SpaceMapPage.h"

#include "AnimatedButton.h"
#include "DriveSelector.h"
#include "PlatformServices.h"
#include "SizeFormat.h"
#include "SpaceBreadcrumbs.h"
#include "SpaceLegend.h"
#include "SpaceListModel.h"
#include "SpaceMapDrawing.h"
#include "SpaceMapView.h"
#include "SpaceMapWorker.h"
#include "SpaceRemovalThread.h"
#include "SpaceScanThread.h"
#include "SpaceShareDelegate.h"
#include "Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>


namespace sorvane {

namespace {

using Kind = SpaceMapTree::Kind;

// The engine's strings are taken as UTF-8, which is what fromStdString expects.
QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QString size_of(std::uint64_t bytes)
{
    return text(format_size(bytes_to_mib(bytes)));
}

QString page_style()
{
    using namespace theme;
    // The nine strings of the first arg call fill %1 to %9. The lowest numbers still open are then
    // %10 and %11, which the second call fills with kGrey555 and kGrey333. A new colour has to
    // keep this order, since arg goes by the lowest number left and not by position in the text.
    return QStringLiteral(
               "QWidget#space_map_page { background-color: %1; }"
               "QLabel { color: %2; font-size: 13px; background: transparent; }"
               "QLabel#space_title { color: %3; font-size: 28px; font-weight: bold; }"
               "QTableView { background-color: %4; alternate-background-color: %5; color: %2; border: 1px solid %6;"
               " font-size: 12px; gridline-color: %6; selection-background-color: %7; selection-color: %8; }"
               "QHeaderView::section { background-color: %5; color: %3; border: none; border-right: 1px solid %6;"
               " border-bottom: 1px solid %6; padding: 4px 8px; }"
               "QPushButton#space_action { background-color: %4; color: %3; border: 1px solid %3; border-radius: 6px;"
               " padding: 6px 14px; font-size: 13px; }"
               "QPushButton#space_action:hover { background-color: %9; }"
               "QPushButton#space_action:disabled { color: %10; border-color: %11; }"
               "QCheckBox { color: %2; font-size: 13px; spacing: 6px; }"
               "QProgressBar { background-color: %4; border: 1px solid %6; border-radius: 4px; height: 8px; }"
               "QProgressBar::chunk { background-color: %3; }")
        .arg(qss_color(kPageBackground), qss_color(kGreyCcc), qss_color(kAccent), qss_color(kPanel),
             qss_color(kRowSurface), qss_color(kLine), qss_color(kAccent40), qss_color(kWhite),
             qss_color(kButtonHover))
        .arg(qss_color(kGrey555), qss_color(kGrey333));
}

// The category's display name, from the table itself: no engine object
// (and no look at the drives) on this thread for it.
QString category_name(const std::string& key)
{
    for (const Category& c : category_table())
        if (key == c.key)
            return QString::fromUtf8(c.name);
    // A key that the table does not list is shown as it is, so the caller gets some text to
    // display either way.
    return text(key);
}

QPushButton* action_button(const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    // page_style matches these buttons by this object name; without it they would fall back to the
    // plain button look.
    button->setObjectName(QStringLiteral("space_action"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

SpaceMapPage::SpaceMapPage(std::vector<std::string> drives, QWidget* parent)
    : QWidget(parent), drives_(std::move(drives))
{
    setObjectName(QStringLiteral("space_map_page"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set, so kPageBackground would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(page_style());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 36, 40, 30);
    layout->setSpacing(14);
    layout->addWidget(create_toolbar());
    layout->addWidget(create_progress_row());
    breadcrumbs_ = new SpaceBreadcrumbs(this);
    layout->addWidget(breadcrumbs_);
    legend_ = new SpaceLegend(this);
    layout->addWidget(legend_);
    layout->addWidget(create_map_and_list(), 1);
    layout->addWidget(create_actions());

    worker_ = new SpaceMapWorker(this);
    // A finished task may have been the one that apply_removals_when_idle was waiting for. The
    // queued connection runs the check from the event loop, on the GUI thread, where
    // removed_entries_ and the flags are read.
    connect(worker_, &SpaceMapWorker::task_done, this, &SpaceMapPage::apply_removals_when_idle, Qt::QueuedConnection);
    redraw_timer_ = new QTimer(this);
    // Single shot together with start(), which restarts a running timer, makes one drawing out of
    // a burst of resizes: with resizes at 0, 20 and 35 ms, the drawing is requested once, at 75
    // ms.
    redraw_timer_->setSingleShot(true);
    redraw_timer_->setInterval(40);  // a drag of the window's edge draws once it rests
    connect(redraw_timer_, &QTimer::timeout, this, &SpaceMapPage::request_drawing);
    connect_view_and_list();

    // The shortcut works while the focus is on the page or one of its children, so Backspace and
    // Delete keep their meaning in the rest of the window.
    auto* up = new QShortcut(QKeySequence(Qt::Key_Backspace), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(up, &QShortcut::activated, this, &SpaceMapPage::zoom_out);
    auto* del = new QShortcut(QKeySequence::Delete, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(del, &QShortcut::activated, this, &SpaceMapPage::remove_selected);
    update_actions();
}

SpaceMapPage::~SpaceMapPage()
{
    // The workers read the tree and call back into the page: they end first.
    if (scan_thread_)
        scan_thread_->cancel();
    if (removal_thread_)
        removal_thread_->cancel();
    // Deleted here and not left to the parent: QWidget's destructor would delete the children
    // after the page's own fields are gone, while a running task could still use them. Deleting a
    // null pointer does nothing, so an idle page needs no check.
    delete scan_thread_;
    delete removal_thread_;
    delete worker_;
}

QWidget* SpaceMapPage::create_toolbar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("空间分布"), bar);
    title->setObjectName(QStringLiteral("space_title"));
    layout->addWidget(title);
    layout->addSpacing(20);

    drive_combo_ = new DriveSelector(bar);
    drive_combo_->setObjectName(QStringLiteral("space_drive_combo"));
    drive_combo_->setMinimumWidth(150);
    drive_combo_->setMinimumHeight(36);
    drive_combo_->setStyleSheet(QStringLiteral(
        "QComboBox { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 12px;"
        " font-size: 14px; }"
        "QComboBox::drop-down { border: none; width: 26px; }"
        "QComboBox QAbstractItemView { background-color: %1; color: %2; selection-background-color: %3; }")
                                    .arg(theme::kPanel, theme::kWhite, theme::qss_color(theme::kAccent40)));
    // The spaces pad the shown text; the bare path goes into the item's data, which is what the
    // scan button reads.
    for (const std::string& drive : drives_)
        drive_combo_->addItem(QStringLiteral("  ") + text(drive) + QStringLiteral("  "), text(drive));
    // Picking a drive again after a folder was chosen means the drive.
    connect(drive_combo_, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        // activated also fires when the current item is picked again, where a signal for index
        // changes would stay silent. That is what lets the user go back from a folder to the drive
        // already shown.
        chosen_folder_.clear();
        folder_button_->setText(QStringLiteral("选择文件夹…"));
    });
    layout->addWidget(drive_combo_);

    folder_button_ = new AnimatedButton(QStringLiteral("选择文件夹…"), bar, QStringLiteral("secondary"));
    folder_button_->setObjectName(QStringLiteral("space_folder_button"));
    connect(folder_button_, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("选择要分析的文件夹"));
        // A canceled dialog returns an empty string, and the earlier choice stays as it was.
        if (chosen.isEmpty())
            return;
        // The dialog gives a path in the host's form, while the scan takes a Windows path. If
        // there is no such path, the user is told and the earlier choice stays.
        const auto windows = platform_services().windows_path_of(chosen.toStdString());
        if (!windows) {
            emit notify(QStringLiteral("这个文件夹不在任何驱动器上: ") + chosen, QStringLiteral("warning"));
            return;
        }
        chosen_folder_ = *windows;
        folder_button_->setText(text(*windows));
    });
    layout->addWidget(folder_button_);

    scan_button_ = new AnimatedButton(QStringLiteral("开始扫描"), bar, QStringLiteral("primary"));
    scan_button_->setObjectName(QStringLiteral("space_scan_button"));
    connect(scan_button_, &QPushButton::clicked, this, [this] {
        // A chosen folder goes before the drive. With no folder and an empty selector, currentData
        // is an invalid variant that turns into an empty string, which the next check catches.
        const std::string path =
            !chosen_folder_.empty() ? chosen_folder_ : drive_combo_->currentData().toString().toStdString();
        if (path.empty()) {
            emit notify(QStringLiteral("请先选择驱动器或文件夹"), QStringLiteral("warning"));
            return;
        }
        start_scan(path);
    });
    layout->addWidget(scan_button_);

    stop_button_ = new AnimatedButton(QStringLiteral("停止"), bar, QStringLiteral("danger"));
    stop_button_->setObjectName(QStringLiteral("space_stop_button"));
    // start_scan turns this on and on_scan_finished turns it off again, so it is usable just while
    // a scan runs.
    stop_button_->setEnabled(false);
    connect(stop_button_, &QPushButton::clicked, this, &SpaceMapPage::stop_scan);
    layout->addWidget(stop_button_);
    layout->addStretch();
    return bar;
}

QWidget* SpaceMapPage::create_progress_row()
{
    progress_row_ = new QWidget(this);
    auto* layout = new QHBoxLayout(progress_row_);
    layout->setContentsMargins(0, 0, 0, 0);
    progress_bar_ = new QProgressBar(progress_row_);
    progress_bar_->setRange(0, 0);  // how much is left is not known until the end
    progress_bar_->setTextVisible(false);
    progress_bar_->setFixedWidth(160);
    progress_bar_->setFixedHeight(8);
    layout->addWidget(progress_bar_);
    progress_label_ = new QLabel(progress_row_);
    progress_label_->setObjectName(QStringLiteral("space_progress"));
    // Folder names go into this label; as plain text, nothing in them is read as markup.
    progress_label_->setTextFormat(Qt::PlainText);
    layout->addWidget(progress_label_, 1);
    progress_row_->hide();
    return progress_row_;
}

QWidget* SpaceMapPage::create_map_and_list()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    view_ = new SpaceMapView(splitter);
    view_->set_placeholder(QStringLiteral("选择驱动器或文件夹，然后点击“开始扫描”"));
    // The view calls this back when it needs a tooltip. apply_removals_when_idle takes the
    // callback away while the worker changes the tree, and removals_applied sets it again.
    view_->set_tooltip_text([this](Entry e) { return tooltip_text(e); });
    model_ = new SpaceListModel(this);
    list_ = new QTableView(splitter);
    list_->setObjectName(QStringLiteral("space_list"));
    // The model is set before the column settings below, since the header has no sections to set
    // up until it knows the model's columns.
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAlternatingRowColors(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(24);
    list_->horizontalHeader()->setSectionResizeMode(SpaceListModel::NameColumn, QHeaderView::Stretch);
    list_->setItemDelegateForColumn(SpaceListModel::ShareColumn, new SpaceShareDelegate(list_));
    list_->setColumnWidth(SpaceListModel::SizeColumn, 90);
    list_->setColumnWidth(SpaceListModel::ShareColumn, 110);
    list_->setColumnWidth(SpaceListModel::FilesColumn, 70);
    list_->setColumnWidth(SpaceListModel::ModifiedColumn, 120);
    // The order of these two calls gives the map index 0 and the list index 1, which the stretch
    // factors below refer to.
    splitter->addWidget(view_);
    splitter->addWidget(list_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    return splitter;
}

QWidget* SpaceMapPage::create_actions()
{
    auto* row = new QWidget(this);
    auto* outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    selection_label_ = new QLabel(row);
    selection_label_->setObjectName(QStringLiteral("space_selection"));
    // The label shows paths, which must appear letter for letter and not be taken for rich text.
    selection_label_->setTextFormat(Qt::PlainText);
    outer->addWidget(selection_label_);
    auto* layout = new QHBoxLayout();
    layout->setSpacing(10);
    open_button_ = action_button(QStringLiteral("打开所在文件夹"), row);
    copy_button_ = action_button(QStringLiteral("复制路径"), row);
    recycle_button_ = action_button(QStringLiteral("移至回收站"), row);
    clean_page_button_ = action_button(QStringLiteral("在清理页查看"), row);
    connect(open_button_, &QPushButton::clicked, this, &SpaceMapPage::open_containing_folder);
    connect(copy_button_, &QPushButton::clicked, this, &SpaceMapPage::copy_path);
    connect(recycle_button_, &QPushButton::clicked, this, &SpaceMapPage::remove_selected);
    connect(clean_page_button_, &QPushButton::clicked, this, &SpaceMapPage::show_in_clean_page);
    for (QPushButton* b : {open_button_, copy_button_, recycle_button_, clean_page_button_})
        layout->addWidget(b);
    layout->addSpacing(16);
    mark_box_ = new QCheckBox(QStringLiteral("标出可清理项"), row);
    mark_box_->setObjectName(QStringLiteral("space_mark_box"));
    // toggled fires for a click as well as for setChecked in code, so both ways end in
    // set_mark_cleanable.
    connect(mark_box_, &QCheckBox::toggled, this, &SpaceMapPage::set_mark_cleanable);
    layout->addWidget(mark_box_);
    cleanable_label_ = new QLabel(row);
    cleanable_label_->setObjectName(QStringLiteral("space_cleanable"));
    layout->addWidget(cleanable_label_);
    layout->addStretch();
    freed_label_ = new QLabel(QStringLiteral("已释放 0.00 MB"), row);
    freed_label_->setObjectName(QStringLiteral("space_freed"));
    freed_label_->setToolTip(QStringLiteral("移至回收站的文件在清空回收站后才真正释放磁盘空间"));
    freed_label_->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 15px; font-weight: bold; }")
                                    .arg(theme::kAccent));
    layout->addWidget(freed_label_);
    outer->addLayout(layout);
    return row;
}

void SpaceMapPage::connect_view_and_list()
{
    // Starting the timer again on each resize puts the drawing off until the size has rested for
    // the interval; the worker is not asked for a picture of each size in between.
    connect(view_, &SpaceMapView::resized, this, [this] { redraw_timer_->start(); });
    connect(breadcrumbs_, &SpaceBreadcrumbs::folder_chosen, this, &SpaceMapPage::zoom_to);
    connect(view_, &SpaceMapView::clicked, this, &SpaceMapPage::select);
    connect(view_, &SpaceMapView::double_clicked, this, &SpaceMapPage::zoom_to);
    connect(view_, &SpaceMapView::context_menu_requested, this,
            [this](Entry e, const QPoint& at) { context_menu(e)->popup(at); });
    connect(list_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { select(model_->entry_at(index.row())); });
    connect(list_, &QTableView::activated, this, [this](const QModelIndex& index) {
        const Entry e = model_->entry_at(index.row());
        // Activating a row goes into folders alone; for another kind of entry nothing happens here
        // beyond what the click has selected.
        if (tree_ && tree_->kind(e) == Kind::Folder)
            zoom_to(e);
    });
    connect(list_, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = list_->indexAt(at);
        // Below the last row there is no entry, so no menu opens.
        if (!index.isValid())
            return;
        const Entry e = model_->entry_at(index.row());
        // Selected before the menu is built: context_menu copies its enabled states from the
        // buttons, and most of its actions work on selected_ and not on the entry passed in.
        select(e);
        context_menu(e)->popup(list_->viewport()->mapToGlobal(at));
    });
}

// --- scanning -------------------------------------------------------------------------

bool SpaceMapPage::busy() const
{
    // Four states count as busy: a scan, a running removal, the worker changing the tree, and
    // entries that are gone from the disk but still wait to leave the tree. The last one covers
    // the gap between the end of a removal and the moment the worker is idle.
    return scan_thread_ != nullptr || removing_ || updating_tree_ || !removed_entries_.empty();
}

QPushButton* SpaceMapPage::scan_button() const { return scan_button_; }
QPushButton* SpaceMapPage::stop_button() const { return stop_button_; }

void SpaceMapPage::start_scan(const std::string& path)
{
    // One long task at a time. This keeps a new tree from replacing the one that a removal is
    // still working on, or whose removed entries are still waiting.
    if (busy()) {
        emit notify(QStringLiteral("请等待当前任务完成"), QStringLiteral("warning"));
        return;
    }
    scan_thread_ = new SpaceScanThread(path, this);
    connect(scan_thread_, &SpaceScanThread::scan_progress, this, &SpaceMapPage::on_scan_progress);
    connect(scan_thread_, &QThread::finished, this, &SpaceMapPage::on_scan_finished);
    progress_label_->setText(QStringLiteral("正在扫描 %1 ...").arg(text(path)));
    progress_row_->show();
    scan_button_->setEnabled(false);
    folder_button_->setEnabled(false);
    drive_combo_->setEnabled(false);
    stop_button_->setEnabled(true);
    update_actions();
    // Started last, when the signals are connected and the label is set, so the first progress
    // report is neither missed nor overwritten by the opening text.
    scan_thread_->start();
}

void SpaceMapPage::stop_scan()
{
    // This just asks the thread to end. The buttons and the progress row change back in
    // on_scan_finished, once the thread has really finished.
    if (scan_thread_)
        scan_thread_->cancel();
}

void SpaceMapPage::on_scan_progress(quint64 entries, quint64 bytes, const QString& folder)
{
    // The folder goes in last: an earlier arg would let a later one fill a "%1" that is part of
    // the folder's own name.
    progress_label_->setText(QStringLiteral("已扫描 %1 项，%2　当前: %3").arg(entries).arg(size_of(bytes), folder));
}

void SpaceMapPage::on_scan_finished()
{
    SpaceScanThread* done = scan_thread_;
    // Cleared first, because busy() looks at this pointer and update_actions below must already
    // find the page free.
    scan_thread_ = nullptr;
    progress_row_->hide();
    scan_button_->setEnabled(true);
    folder_button_->setEnabled(true);
    drive_combo_->setEnabled(true);
    stop_button_->setEnabled(false);
    std::shared_ptr<SpaceMapTree> tree = done->take_tree();
    const bool canceled = done->canceled();
    const QString error = done->error();
    // Deleted from the event loop and not at once, since this slot is answering the thread's own
    // signal. What is needed from it has been taken by now.
    done->deleteLater();
    // Cancellation is checked before the tree, so a tree that came with a canceled scan is not
    // shown. After a canceled or failed scan the map shown before stays in place.
    if (canceled) {
        emit notify(QStringLiteral("扫描已停止"), QStringLiteral("warning"));
    } else if (!tree) {
        emit notify(QStringLiteral("扫描失败: ") + error, QStringLiteral("error"));
    } else {
        show_tree(std::move(tree));
        // The size is read from tree_, since the local pointer was moved away in the line above.
        emit notify(QStringLiteral("扫描完成: %1").arg(size_of(tree_->size(tree_->root()))), QStringLiteral("success"));
    }
    update_actions();
}

void SpaceMapPage::show_tree(std::shared_ptr<SpaceMapTree> tree)
{
    // Entries are numbers within one tree, so the selection, index, groups, marks, figures and
    // waiting removals of the old tree mean nothing in the new one and are dropped together. With
    // index_ and groups_ empty, request_drawing does nothing until prepare_tree has delivered.
    // freed_bytes_ stays, as it is a running total over scans. A null tree is accepted and leaves
    // the page empty.
    tree_ = std::move(tree);
    folder_ = tree_ ? tree_->root() : 0;
    selected_.reset();
    index_.reset();
    groups_.reset();
    marks_.reset();
    figures_.reset();
    removed_entries_.clear();
    view_->set_selected(std::nullopt);
    view_->set_frame(nullptr);
    legend_->clear_shares();
    model_->show_folder(tree_, folder_);
    breadcrumbs_->show_path(tree_.get(), folder_);
    prepare_tree();
    if (mark_box_->isChecked())
        mark_cleanable_places();
    update_actions();
}

void SpaceMapPage::prepare_tree()
{
    if (!tree_)
        return;
    // The shared pointer goes along with the task and keeps the tree alive even if the page has
    // moved on to another one before the task runs.
    std::shared_ptr<const SpaceMapTree> tree = tree_;
    worker_->post([this, tree] {
        // The index covers the tree from its root, not from the folder shown, so zooming needs a
        // new drawing but no new index.
        auto index = std::make_shared<const TreemapIndex>(TreemapIndex::build(*tree, tree->root()));
        auto groups = std::make_shared<const std::vector<std::uint8_t>>(SpaceMapDrawing::groups_of(*tree));
        auto figures = std::make_shared<const SpaceMapFigures>(SpaceMapFigures::count(*tree, *groups, nullptr));
        QMetaObject::invokeMethod(this, [this, index, groups, figures, tree] {
            // Comparing pointers is enough here: the captured tree is still alive, so a newer tree
            // cannot have the same address.
            if (tree != tree_)
                return;
            index_ = index;
            groups_ = groups;
            if (!figures_)  // the marking may have counted already
                figures_ = figures;
            request_drawing();
        }, Qt::QueuedConnection);
    });
}

void SpaceMapPage::recount_figures()
{
    // There is nothing to count before prepare_tree has delivered the groups; it counts once by
    // itself, without marks.
    if (!tree_ || !groups_)
        return;
    std::shared_ptr<const SpaceMapTree> tree = tree_;
    // groups_ and marks_ are copied here on the GUI thread, so the task does not read fields that
    // may be replaced while it runs. The copy of marks_ also tells the result whether it still
    // fits.
    auto groups = groups_;
    auto marks = marks_;
    worker_->post([this, tree, groups, marks] {
        auto figures = std::make_shared<const SpaceMapFigures>(
            SpaceMapFigures::count(*tree, *groups, marks ? &marks->by_entry : nullptr));
        QMetaObject::invokeMethod(this, [this, figures, tree, marks] {
            if (tree != tree_ || marks != marks_)
                return;  // counted for a state that has gone meanwhile
            figures_ = figures;
            request_drawing();
        }, Qt::QueuedConnection);
    });
}

// --- drawing ---------------------------------------------------------------------------

void SpaceMapPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Goes through the timer so that resizes that come with showing the page fall into the same
    // drawing.
    redraw_timer_->start();
}

void SpaceMapPage::request_drawing()
{
    // A call that comes too early is simply dropped. Whatever was missing asks again when it
    // arrives: prepare_tree after setting the index and groups, the view through its resized
    // signal. figures_ and marks_ are not required, and a drawing can go ahead without them.
    if (!tree_ || !index_ || !groups_ || view_->width() <= 0 || view_->height() <= 0)
        return;
    SpaceMapDrawing::Request request;
    // Everything the drawing needs from the page and its widgets is copied into the request here.
    // The worker may not touch widgets, and the folder or size may change before the task runs.
    request.root = folder_;
    request.size = view_->size();
    request.index = index_;
    request.tint_cleanable = mark_box_->isChecked();
    request.groups = groups_;
    request.figures = figures_;
    // This pointer points at by_entry but shares ownership of the whole marks object, so the list
    // is not copied and cannot go away while the worker reads it.
    if (marks_)
        request.cleanable = std::shared_ptr<const std::vector<std::uint8_t>>(marks_, &marks_->by_entry);
    std::shared_ptr<const SpaceMapTree> tree = tree_;
    worker_->post_drawing([this, tree, request] {
        auto frame = std::make_shared<const SpaceMapFrame>(SpaceMapDrawing::draw(*tree, request));
        // The index is held until the page has looked at it: a new one made
        // meanwhile is then never mistaken for it.
        QMetaObject::invokeMethod(this, [this, frame, tree, index = request.index] {
            show_frame(frame, tree.get(), index.get());
        }, Qt::QueuedConnection);
    });
}

const std::shared_ptr<const SpaceMapFrame>& SpaceMapPage::frame() const
{
    // show_tree clears the view's frame, so callers have to expect null until the first drawing of
    // a new tree arrives.
    return view_->frame();
}

void SpaceMapPage::show_frame(std::shared_ptr<const SpaceMapFrame> frame, const SpaceMapTree* for_tree,
                              const TreemapIndex* from_index)
{
    // A drawing of an earlier tree or folder is no longer what the user asked
    // for; one from the sizes before a removal would show what has gone (a
    // drawing of the new ones is on its way).
    if (for_tree != tree_.get() || from_index != index_.get() || frame->root != folder_)
        return;
    // The view gets the frame first, because update_cleanable_label reads its numbers back from
    // the view. The signal comes last, when view, legend and label agree.
    view_->set_frame(frame);
    legend_->show_shares(frame->group_bytes);
    update_cleanable_label();
    emit frame_shown();
}

// --- zoom and selection --------------------------------------------------------------------

void SpaceMapPage::zoom_to(Entry folder)
{
    // updating_tree_ is tested before the first read of the tree, and the range before the entry
    // is looked up: in a tree of 500 entries, entry 500 is already refused. The checks matter
    // because calls also come from double clicks and from menus that were opened earlier.
    if (!tree_ || updating_tree_ || folder >= tree_->entry_count() || tree_->removed(folder) || tree_->kind(folder) != Kind::Folder)
        return;
    // Going down: the folder's part of the picture at once, stretched.
    if (const auto& shown = view_->frame(); shown && shown->root == folder_) {
        // This runs before folder_ changes, while the frame and the page still agree on the
        // folder, so the tile belongs to the picture on screen. If the folder has no tile there,
        // no preview is made and the old picture stays until the new frame comes.
        if (const auto tile = shown->layout.tile_of(folder))
            view_->preview_tile(*tile);
    }
    folder_ = folder;
    // The selection survives if its parent is the new folder. Say file 7 lies in folder 3, which
    // lies in root 0: selecting 7 on the map of 0 and zooming to 3 keeps it, while going back to 0
    // drops it.
    if (!(selected_ && tree_->has_parent(*selected_) && tree_->parent(*selected_) == folder))
        selected_.reset();  // no longer a row of the list
    view_->set_selected(selected_);
    model_->show_folder(tree_, folder_);
    breadcrumbs_->show_path(tree_.get(), folder_);
    sync_list_selection();
    update_actions();
    request_drawing();
}

void SpaceMapPage::zoom_out()
{
    // At the root there is no parent, and the call does nothing.
    if (tree_ && !updating_tree_ && tree_->has_parent(folder_))
        zoom_to(tree_->parent(folder_));
}

void SpaceMapPage::select(Entry entry)
{
    // The same order as in zoom_to: the flag before the tree, the range before the entry. The
    // entry need not be a direct child of the folder shown, as the map can offer deeper ones.
    if (!tree_ || updating_tree_ || entry >= tree_->entry_count() || tree_->removed(entry))
        return;
    selected_ = entry;
    view_->set_selected(entry);
    sync_list_selection();
    update_actions();
}

void SpaceMapPage::sync_list_selection()
{
    // The list shows the folder's children: the row of the entry itself, or
    // of the child of the folder that holds it.
    std::optional<int> row;
    if (tree_ && selected_) {
        // Climbs from the selected entry until the list knows a row for it. With root 0 shown and
        // file 7 in folder 3 selected, 7 has no row, its parent 3 has one, and the row of 3 is
        // taken. The climb ends at the shown folder or the root, and then the list selection is
        // cleared.
        Entry e = *selected_;
        while (!(row = model_->row_of(e)) && tree_->has_parent(e) && e != folder_)
            e = tree_->parent(e);
    }
    if (!row) {
        list_->clearSelection();
        return;
    }
    // The page listens to the list's clicked signal and not to changes of its selection, so this
    // does not lead back into select().
    list_->selectRow(*row);
    list_->scrollTo(model_->index(*row, 0));
}

QString SpaceMapPage::tooltip_text(Entry e) const
{
    if (!tree_ || updating_tree_ || e >= tree_->entry_count())
        return {};
    QString share;
    if (tree_->has_parent(e)) {
        // A parent of size 0 gives 0.0% and no division by zero. Otherwise an entry of 512 bytes
        // in a folder of 2048 gives 25.0%.
        const std::uint64_t up = tree_->size(tree_->parent(e));
        share = QStringLiteral("\n占所在文件夹: %1%").arg(up ? 100.0 * double(tree_->size(e)) / double(up) : 0.0, 0, 'f', 1);
    }
    return text(tree_->path(e)) + QStringLiteral("\n大小: ") + SpaceListModel::size_text(*tree_, e) + share;
}

void SpaceMapPage::update_actions()
{
    // The order of the terms matters: the selected entry is looked up in the tree after
    // updating_tree_ has been ruled out. The results stay in the buttons' enabled states, which
    // context_menu and remove_selected rely on, so a change to the selection, the marks or busy()
    // has to be followed by a call to this method.
    const bool have = tree_ && !updating_tree_ && selected_ && !tree_->removed(*selected_);
    // Removing asks for more than opening or copying: the page must be free, the root of the scan
    // cannot go, and other kinds of entries than files and folders are left alone.
    const bool removable = have && !busy() && *selected_ != tree_->root() &&
                           (tree_->kind(*selected_) == Kind::File || tree_->kind(*selected_) == Kind::Folder);
    open_button_->setEnabled(have);
    copy_button_->setEnabled(have);
    recycle_button_->setEnabled(removable);
    clean_page_button_->setEnabled(have && marks_ && marks_->key_of(*selected_));
    if (!have) {
        // The hint on how to use the map appears when a tree is there but nothing is selected.
        // While the tree is being changed, or before the first scan, the label is empty.
        selection_label_->setText(tree_ && !updating_tree_ ? QStringLiteral("单击地图或列表选择项目，双击文件夹进入，Backspace 返回上一级")
                                        : QString());
        return;
    }
    QString line = text(tree_->path(*selected_)) + QStringLiteral("　") + SpaceListModel::size_text(*tree_, *selected_);
    if (marks_) {
        if (const auto key = marks_->key_of(*selected_))
            line += QStringLiteral("　可由清理项目“%1”清理").arg(category_name(*key));
    }
    selection_label_->setText(line);
}

// --- the cleanable places ----------------------------------------------------------------

void SpaceMapPage::set_mark_cleanable(bool on)
{
    // setChecked emits toggled at once, so a full inner call runs before this one goes on. The
    // second pass starts no second search, since marking_ is already set by then.
    if (mark_box_->isChecked() != on)
        mark_box_->setChecked(on);  // comes back here through toggled
    // Turning the box off keeps marks_, so turning it on again for the same tree needs just a new
    // drawing.
    if (on && !marks_)
        mark_cleanable_places();
    update_cleanable_label();
    request_drawing();
}

void SpaceMapPage::mark_cleanable_places()
{
    // One search at a time: a second call while marking_ is set returns here.
    if (!tree_ || marking_)
        return;
    marking_ = true;
    cleanable_label_->setText(QStringLiteral("正在查找可清理项…"));
    std::shared_ptr<const SpaceMapTree> tree = tree_;
    worker_->post([this, tree] {
        // The cleans' own places, as the engine resolves them now.
        DiskCleaner cleaner(platform_services());
        auto marks = std::make_shared<const CleanableMarker::Marks>(
            CleanableMarker::mark(*tree, cleaner.cleaned_locations(true)));
        QMetaObject::invokeMethod(this, [this, marks, tree] {
            marking_ = false;
            if (tree != tree_)
                return;
            // marks_ is stored first because both calls below read it: the clean page button
            // depends on it, and recount_figures takes a copy of it for the worker and then asks
            // for the drawing.
            marks_ = marks;
            update_actions();
            recount_figures();
        }, Qt::QueuedConnection);
    });
}

void SpaceMapPage::update_cleanable_label()
{
    const auto& frame = view_->frame();
    // The text comes from the frame on screen, so without a frame that has counted the cleanable
    // bytes there is nothing to show. While a search runs, the message that it is searching stays
    // and is not wiped.
    if (!mark_box_->isChecked() || !frame || !frame->cleanable_counted) {
        if (!marking_)
            cleanable_label_->clear();
        return;
    }
    // The share is of the folder drawn, not of the whole scan: 300 cleanable bytes of 1200 give
    // 25.0%. An empty folder gives 0.0%.
    const double share = frame->total_bytes ? 100.0 * double(frame->cleanable_bytes) / double(frame->total_bytes) : 0.0;
    cleanable_label_->setText(QStringLiteral("可清理: %1，占当前文件夹 %2%")
                                  .arg(size_of(frame->cleanable_bytes))
                                  .arg(share, 0, 'f', 1));
}

// --- actions -----------------------------------------------------------------------------------

QMenu* SpaceMapPage::context_menu(Entry entry)
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu cannot live on the caller's stack; it deletes itself
    // when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Entering the folder that is shown already would change nothing, so it is not offered. The
    // entry is captured by value, and zoom_to checks it again when the action is chosen, as the
    // tree may have changed while the menu was open.
    if (tree_ && !updating_tree_ && tree_->kind(entry) == Kind::Folder && entry != folder_)
        menu->addAction(QStringLiteral("进入此文件夹"), this, [this, entry] { zoom_to(entry); });
    menu->addAction(QStringLiteral("打开所在文件夹"), this, &SpaceMapPage::open_containing_folder)
        ->setEnabled(open_button_->isEnabled());
    menu->addAction(QStringLiteral("复制路径"), this, &SpaceMapPage::copy_path)->setEnabled(copy_button_->isEnabled());
    menu->addAction(QStringLiteral("移至回收站"), this, &SpaceMapPage::remove_selected)
        ->setEnabled(recycle_button_->isEnabled());
    // Left out altogether when no clean-up category covers the selected entry, where the other
    // actions are just greyed.
    if (clean_page_button_->isEnabled())
        menu->addAction(QStringLiteral("在清理页查看"), this, &SpaceMapPage::show_in_clean_page);
    return menu;
}

void SpaceMapPage::open_containing_folder()
{
    if (!tree_ || !selected_)
        return;
    const Status shown = platform_services().show_in_folder(tree_->path(*selected_));
    if (!shown)
        emit notify(QStringLiteral("无法打开文件夹: ") + text(shown.error().text()), QStringLiteral("error"));
}

void SpaceMapPage::copy_path()
{
    if (!tree_ || !selected_)
        return;
    QApplication::clipboard()->setText(text(tree_->path(*selected_)));
    emit notify(QStringLiteral("路径已复制"), QStringLiteral("info"));
}

void SpaceMapPage::show_in_clean_page()
{
    if (!tree_ || !selected_ || !marks_)
        return;
    // An entry that no category covers has no key, and no signal is sent.
    if (const auto key = marks_->key_of(*selected_))
        emit show_category(text(*key));
}

// --- removal ------------------------------------------------------------------------------------

void SpaceMapPage::remove_selected()
{
    // The Delete key and the menu also end up here, so the button's enabled state serves as the
    // one gate. update_actions enables it with a tree and a removable entry present, which is why
    // the tree is used below without another check.
    if (!recycle_button_->isEnabled() || !selected_)
        return;
    const Entry e = *selected_;
    const bool folder = tree_->kind(e) == Kind::Folder;
    // The four texts go in with a single arg call, which fills its places in one pass. In a chain
    // of calls, a file name that contains "%3" would have the next text put into it.
    QString question = QStringLiteral("确定要将%1“%2”移至回收站吗？\n%3\n大小: %4")
                           .arg(folder ? QStringLiteral("文件夹") : QStringLiteral("文件"),
                                text(tree_->name(e)), text(tree_->path(e)), SpaceListModel::size_text(*tree_, e));
    if (folder)
        question += QStringLiteral("，%1 个文件").arg(tree_->file_count(e));
    question += QStringLiteral("\n\n每个文件移动前都会再次核对；扫描后有变化的文件、链接和挂载点会保留。");
    // No is the default: Enter alone moves nothing.
    const auto answer = QMessageBox::question(this, QStringLiteral("确认移至回收站"), question,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The dialog ran its own event loop, in which queued results were delivered, so what held
    // before the question is checked again after the answer.
    if (answer != QMessageBox::Yes || busy() || !tree_ || tree_->removed(e))
        return;
    // Set before the thread starts: from here until on_removal_finished, apply_removals_when_idle
    // leaves the tree unchanged, as the thread works with the same one.
    removing_ = true;
    removal_thread_ = new SpaceRemovalThread(tree_, e, this);
    connect(removal_thread_, &SpaceRemovalThread::refused, this, [this](const QString& reason) {
        // A refusal without a reason passes without a toast.
        if (!reason.isEmpty())
            emit notify(QStringLiteral("不能移至回收站: ") + reason, QStringLiteral("warning"));
    });
    connect(removal_thread_, &SpaceRemovalThread::entry_removed, this, &SpaceMapPage::on_entry_removed);
    connect(removal_thread_, &SpaceRemovalThread::removal_finished, this, &SpaceMapPage::on_removal_finished);
    update_actions();
    removal_thread_->start();
}

void SpaceMapPage::on_entry_removed(quint32 entry, quint64 bytes)
{
    // The entry is only noted here. The tree still contains it until apply_removals_when_idle
    // hands the whole list to the worker.
    removed_entries_.push_back(entry);
    // A total over the life of the page: neither a new scan nor a new removal sets it back.
    freed_bytes_ += bytes;
    freed_label_->setText(QStringLiteral("已释放 ") + size_of(freed_bytes_));
}

void SpaceMapPage::on_removal_finished(qint64 moved, quint64 bytes, qint64 left)
{
    // With 5 moved and 0 left this is a success; 3 moved and 2 left gives the warning with both
    // counts, as does 0 moved and 2 left. With 0 and 0 nothing is said.
    if (moved > 0 && left == 0)
        emit notify(QStringLiteral("已将 %1 个文件 (%2) 移至回收站").arg(moved).arg(size_of(bytes)), QStringLiteral("success"));
    else if (moved > 0 || left > 0)
        emit notify(QStringLiteral("已移动 %1 个文件 (%2)，%3 个文件已改变或无法移动，保留在原处")
                        .arg(moved).arg(size_of(bytes)).arg(left),
                    QStringLiteral("warning"));
    // The thread has ended (the signal is its last word); it goes with the event loop.
    SpaceRemovalThread* done = removal_thread_;
    removal_thread_ = nullptr;
    connect(done, &QThread::finished, done, &QObject::deleteLater);
    // The thread may have finished before the connection above was made, and its signal would then
    // be missed. If both ways apply, the second deleteLater adds nothing.
    if (done->isFinished())
        done->deleteLater();
    // Cleared before the next call, which would otherwise return at once and leave the entries
    // waiting.
    removing_ = false;
    apply_removals_when_idle();
    update_actions();
}

void SpaceMapPage::apply_removals_when_idle()
{
    // Returning here loses nothing, as the entries stay in removed_entries_. The check is made
    // again when a removal finishes, when the worker reports a finished task, and after a batch
    // has been applied.
    if (removed_entries_.empty() || removing_ || updating_tree_ || !worker_->idle() || !tree_)
        return;
    // The tree is changed on the worker (all that went in one go, and the
    // layout's index made again), and nothing on this thread reads it
    // meanwhile: the list lets go of it, the pointer and the buttons wait.
    updating_tree_ = true;
    // The flag set above makes this page's own readers stop, but the model holds the tree itself
    // and has to be told to let go before the task is posted.
    model_->show_folder(nullptr, 0);
    view_->set_tooltip_text({});
    update_actions();
    std::shared_ptr<SpaceMapTree> tree = tree_;
    std::vector<Entry> gone = std::move(removed_entries_);
    // A moved-from vector may hold anything valid, so it is emptied explicitly. busy() stays true
    // meanwhile through updating_tree_.
    removed_entries_.clear();
    worker_->post([this, tree, gone] {
        // The removal and the new index are one task, so no other task can run between them and
        // find an index that does not match the tree's sizes.
        tree->remove_many(gone);
        auto index = std::make_shared<const TreemapIndex>(TreemapIndex::build(*tree, tree->root()));
        QMetaObject::invokeMethod(this, [this, tree, index] {
            if (tree != tree_)
                return;
            index_ = index;
            removals_applied();
        }, Qt::QueuedConnection);
    });
}

void SpaceMapPage::removals_applied()
{
    // Cleared before anything else, because tooltip_text, update_actions and the zoom methods turn
    // away while it is set.
    updating_tree_ = false;
    view_->set_tooltip_text([this](Entry e) { return tooltip_text(e); });
    // Entry numbers keep their meaning after a removal, so the old selection and folder can still
    // be looked up to see whether they are gone.
    if (selected_ && tree_->removed(*selected_))
        selected_.reset();
    // If the folder shown went with the removal, the page climbs to the nearest one still there:
    // with folder 9 inside 3 inside root 0, and both 9 and 3 removed, it ends at 0.
    while (tree_->removed(folder_) && tree_->has_parent(folder_))
        folder_ = tree_->parent(folder_);
    view_->set_selected(selected_);
    // Gives the tree back to the list, which was emptied for the time of the change.
    model_->show_folder(tree_, folder_);
    breadcrumbs_->show_path(tree_.get(), folder_);
    sync_list_selection();
    update_actions();
    // The new drawing is requested once the figures are counted, so no request is made here. Until
    // it comes, the earlier frame stays on screen, and drawings made from the old index are turned
    // away by show_frame.
    recount_figures();
    // More may have gone meanwhile (a second removal cannot start before this,
    // but the list is read again all the same).
    apply_removals_when_idle();
}

}  // namespace sorvane
