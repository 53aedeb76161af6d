#pragma once

#include "CleanableMarker.h"
#include "SpaceMapFigures.h"
#include "SpaceMapFrame.h"
#include "SpaceMapTree.h"
#include "TreemapIndex.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace sorvane {

class AnimatedButton;
class SpaceBreadcrumbs;
class SpaceLegend;
class SpaceListModel;
class SpaceMapView;
class SpaceMapWorker;
class SpaceRemovalThread;
class SpaceScanThread;

// "空间分布": where the room of a drive or folder went. A scan builds the size
// tree on a worker; the map (a squarified, cushion-shaded treemap drawn off
// the GUI thread) and the list beside it show one folder at a time, with
// zoom, breadcrumbs, the cleanable places marked, and removal to the bin
// through the cleaner's own safe path.
class SpaceMapPage : public QWidget {
    Q_OBJECT
public:
    using Entry = TreemapSource::Entry;

    explicit SpaceMapPage(std::vector<std::string> drives, QWidget* parent = nullptr);
    // Stops the scan and waits for the workers (only at exit).
    ~SpaceMapPage() override;

    // Builds the tree of a drive root or folder (Windows path) on a worker.
    void start_scan(const std::string& path);
    void stop_scan();
    // Shows a tree that is built already (what a scan ends with).
    void show_tree(std::shared_ptr<SpaceMapTree> tree);

    void zoom_to(Entry folder);
    void zoom_out();
    void select(Entry entry);
    // Asks, then moves the selected entry to the recycle bin.
    void remove_selected();
    void set_mark_cleanable(bool on);

    // --- state, for the window and its tests ------------------------------------
    const SpaceMapTree* tree() const { return tree_.get(); }
    Entry current_folder() const { return folder_; }
    std::optional<Entry> selected() const { return selected_; }
    std::uint64_t freed_bytes() const { return freed_bytes_; }
    bool busy() const;
    const std::shared_ptr<const SpaceMapFrame>& frame() const;
    const CleanableMarker::Marks* marks() const { return marks_.get(); }

    SpaceMapView* view() const { return view_; }
    QTableView* list() const { return list_; }
    SpaceListModel* model() const { return model_; }
    SpaceBreadcrumbs* breadcrumbs() const { return breadcrumbs_; }
    SpaceLegend* legend() const { return legend_; }
    QComboBox* drive_combo() const { return drive_combo_; }
    QPushButton* scan_button() const;
    QPushButton* stop_button() const;
    QPushButton* recycle_button() const { return recycle_button_; }
    QPushButton* clean_page_button() const { return clean_page_button_; }
    QCheckBox* mark_box() const { return mark_box_; }
    QLabel* freed_label() const { return freed_label_; }
    QLabel* cleanable_label() const { return cleanable_label_; }
    QLabel* progress_label() const { return progress_label_; }
    // The tooltip of an entry: its Windows path, size and share of its folder.
    QString tooltip_text(Entry entry) const;

signals:
    // A toast for the window ("info", "success", "warning", "error").
    void notify(const QString& message, const QString& type);
    // The user asks to see the category that cleans the selected file.
    void show_category(const QString& key);
    // A frame reached the view (tests and the screenshot wait for it).
    void frame_shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* create_toolbar();
    QWidget* create_progress_row();
    QWidget* create_map_and_list();
    QWidget* create_actions();
    void connect_view_and_list();

    void request_drawing();
    void show_frame(std::shared_ptr<const SpaceMapFrame> frame, const SpaceMapTree* for_tree,
                    const TreemapIndex* from_index);
    void prepare_tree();
    // Counts the legend's and the cleanable figures again (after a scan, the
    // marking, a removal), then draws.
    void recount_figures();
    void mark_cleanable_places();
    void update_actions();
    void update_cleanable_label();
    void sync_list_selection();
    QMenu* context_menu(Entry entry);
    void open_containing_folder();
    void copy_path();
    void show_in_clean_page();

    void on_scan_progress(quint64 entries, quint64 bytes, const QString& folder);
    void on_scan_finished();
    void on_entry_removed(quint32 entry, quint64 bytes);
    void on_removal_finished(qint64 moved, quint64 bytes, qint64 left);
    // Removals change the tree only while no worker reads it, on the worker.
    void apply_removals_when_idle();
    void removals_applied();

    std::vector<std::string> drives_;
    std::string chosen_folder_;  // "选择文件夹…", else the drive of the selector

    QComboBox* drive_combo_ = nullptr;
    AnimatedButton* folder_button_ = nullptr;
    AnimatedButton* scan_button_ = nullptr;
    AnimatedButton* stop_button_ = nullptr;
    QWidget* progress_row_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QLabel* progress_label_ = nullptr;
    SpaceBreadcrumbs* breadcrumbs_ = nullptr;
    SpaceLegend* legend_ = nullptr;
    SpaceMapView* view_ = nullptr;
    QTableView* list_ = nullptr;
    SpaceListModel* model_ = nullptr;
    QLabel* selection_label_ = nullptr;
    QPushButton* open_button_ = nullptr;
    QPushButton* copy_button_ = nullptr;
    QPushButton* recycle_button_ = nullptr;
    QPushButton* clean_page_button_ = nullptr;
    QCheckBox* mark_box_ = nullptr;
    QLabel* cleanable_label_ = nullptr;
    QLabel* freed_label_ = nullptr;
    QTimer* redraw_timer_ = nullptr;

    SpaceMapWorker* worker_ = nullptr;
    SpaceScanThread* scan_thread_ = nullptr;
    SpaceRemovalThread* removal_thread_ = nullptr;
    bool removing_ = false;
    bool updating_tree_ = false;  // the worker changes the tree: nothing here reads it

    std::shared_ptr<SpaceMapTree> tree_;
    Entry folder_ = 0;
    std::optional<Entry> selected_;
    std::shared_ptr<const TreemapIndex> index_;  // of the tree as it is now
    std::shared_ptr<const std::vector<std::uint8_t>> groups_;
    std::shared_ptr<const CleanableMarker::Marks> marks_;
    std::shared_ptr<const SpaceMapFigures> figures_;
    bool marking_ = false;
    std::vector<Entry> removed_entries_;  // gone from the disk, not yet from the tree
    std::uint64_t freed_bytes_ = 0;
};

}  // namespace sorvane
