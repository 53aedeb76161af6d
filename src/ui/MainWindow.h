#pragma once

#include "CleanOutcome.h"
#include "DiskCleaner.h"
#include "DuplicateSelection.h"
#include "ReviewChoices.h"
#include "ScanResults.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <utility>
#include <vector>

class NotificationWidget;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTimer;

namespace sorvane {

class AnimatedButton;
class CleanThread;
class ScanThread;
class SpaceMapPage;

// The program's one window: the sidebar with the page buttons and the usage
// clock, the three pages, and the toast. Its fields are the state that the
// pages and the scan/clean controller share; all of it lives on the GUI thread.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    // Waits for a worker that is still running (a scan is cancelled first).
    ~MainWindow() override;

    void check_admin();
    void switch_page(int index);
    void update_usage_timer();
    void play_entrance_animation();
    void update_disk_info();
    void show_notification(const QString& message, const QString& notif_type = QStringLiteral("info"),
                           int duration = 3000);

    // --- clean page ---------------------------------------------------------------
    void toggle_terminal_log();
    QCheckBox* checkbox(const std::string& key) const;  // nullptr for an unknown key

    // --- scan and clean controller --------------------------------------------------
    void on_drive_changed(int index);
    void select_all();
    void deselect_all();
    void scan_files();
    void cancel_scan();
    void on_scan_progress(int progress, const QString& message);
    void on_scan_result(const ScanResults& result);
    void on_scan_message(const QString& message);
    void on_scan_file_found(int count, double size);
    void on_scan_log(const QString& message);
    void on_scan_finished();
    void hide_log_after_delay();
    void clean_files();
    void on_clean_progress(int progress, const QString& message);
    void on_clean_log(const QString& message);
    void on_clean_finished();
    void on_clean_skipped(const QString& program);
    void on_clean_outcome(const CleanOutcome& outcome);
    // The dashboard's shortcuts.
    void quick_clean();
    void switch_to_drive_clean(const std::string& drive);
    QString get_timestamp() const;

    // --- dashboard ------------------------------------------------------------------
    // A press on a drive card: opens the clean page for that drive.
    void on_card_click(const std::string& drive);

    // --- About page -----------------------------------------------------------------
    void check_update();
    void open_log_file();

    // --- window state ----------------------------------------------------------
    // Used for the drive list, the category table and the selected drive;
    // the window never scans or cleans with it.
    DiskCleaner cleaner;
    // The latest worker of each kind. One is released only after it has
    // ended, when the next of its kind replaces it or with the window.
    ScanThread* scan_thread = nullptr;
    CleanThread* clean_thread = nullptr;
    ScanResults scan_results;  // the last completed scan; emptied by a clean
    std::string current_drive = "C:\\";
    bool is_admin = false;
    // False when the elevation query itself failed: then nobody is told to
    // restart elevated, since we do not know that they are not.
    bool admin_check_succeeded = false;

    // --- window widgets -------------------------------------------------------
    QStackedWidget* content_stack = nullptr;
    QList<QPushButton*> nav_buttons;
    QLabel* timer_label = nullptr;
    QDateTime start_time;
    QTimer* usage_timer = nullptr;
    QTimer* refresh_timer = nullptr;
    NotificationWidget* notification = nullptr;
    // Registry of the dashboard's drive cards, by drive root.
    std::map<std::string, QProgressBar*> disk_progress_bars;
    std::map<std::string, QLabel*> disk_info_labels;

    // --- clean page widgets ---------------------------------------------------
    QComboBox* drive_combo = nullptr;  // item data: the drive root
    QLabel* current_drive_label = nullptr;
    // Category key -> its check box, in the category table's order.
    std::vector<std::pair<std::string, QCheckBox*>> checkboxes;
    AnimatedButton* scan_btn = nullptr;
    AnimatedButton* cancel_btn = nullptr;
    AnimatedButton* clean_btn = nullptr;
    QLabel* total_size_label = nullptr;
    QLabel* file_count_label = nullptr;
    QLabel* status_label = nullptr;
    QListWidget* result_list = nullptr;
    QTextEdit* large_files_text = nullptr;
    QTextEdit* duplicates_text = nullptr;  // the groups of the last scan's duplicate files
    QPushButton* duplicates_button = nullptr;  // opens the choice of copies to remove
    DuplicateSelection duplicate_selection;  // the copies chosen for removal, of the last scan's groups
    ReviewChoices review_choices;  // the items unticked in the reviews of the last scan's categories
    QTextEdit* log_text = nullptr;  // the live log
    QProgressBar* progress_bar = nullptr;
    QLabel* progress_percent = nullptr;
    QPushButton* terminal_toggle = nullptr;
    QTextEdit* terminal_log = nullptr;
    QTimer* quick_clean_timer = nullptr;  // created by the first quick clean

    // --- space map ------------------------------------------------------------
    SpaceMapPage* space_map_page = nullptr;  // page 3; its button stands before the About page's

protected:
    // A running clean is never torn down half-way, so closing is refused
    // until it ends; a running scan is cancelled and the window closes when
    // the worker has stopped.
    void closeEvent(QCloseEvent* event) override;

private:
    // Which worker the controller is waiting for. The buttons mirror it, but
    // the shortcuts and timers reach the controller without them.
    enum class Activity { idle, scanning, cleaning };

    bool worker_busy() const { return activity != Activity::idle; }
    void refuse_while_busy();
    void set_working_buttons(bool working);
    void append_live_log(const QString& message);
    void append_terminal_log(const QString& message);
    void show_large_files(const std::vector<LargeFileEntry>& files);
    void show_duplicates(const std::vector<DuplicateGroup>& groups);
    void choose_duplicates();
    // Opens the list of one category's items (a result row's "查看", or a
    // double-click on the row); what the user unticks is kept from the clean.
    void review_category(const std::string& key);
    void note_review_on_row(const std::string& key);
    // Drops the ticks of the last scan's reviews, and the item lists they
    // keep alive: done whenever the scan's results go.
    void clear_review_choices();
    // "可清理" and "文件数": what a clean of the ticked categories would
    // remove, by the last scan, each file once. Follows every tick, review
    // and choice of copies.
    void update_cleanable_figures();
    // Hides the duplicate groups, their button and the choice of copies:
    // they belong to the scan that found them.
    void clear_duplicates();
    void reset_after_clean();
    // Makes `drive` the target; a change of drive drops the last scan's results.
    void set_target_drive(const std::string& drive);
    void clear_scan_results();
    void stop_workers_for_exit();
    std::vector<std::string> ticked_enabled_keys() const;
    std::vector<std::string> keys_to_clean() const;
    QString display_names(const std::vector<std::string>& keys) const;

    QWidget* create_clean_options_panel();
    QWidget* create_option_item(const std::string& key, const std::string& name);
    QWidget* create_results_panel();
    QWidget* create_drive_selector();
    QWidget* create_results_header();
    QWidget* create_progress_row();
    void select_system_drive_item();

    Activity activity = Activity::idle;
    bool scan_result_arrived = false;  // the running scan completed
    QString scan_end_message;          // why the running scan did not complete
    std::string cleaning_drive;        // the drive the running clean works on
    QStringList cleaning_skipped;      // programs whose files the running clean left (running browsers)
    CleanOutcome clean_outcome;        // what the running clean did, once it says
    // Counts the scans started: a dialog opened on one scan's results hands
    // its choice back only while no other scan has begun since.
    quint64 scan_generation = 0;
    bool close_when_scan_stops = false;

    void init_ui();
    void fit_to_screen();
    void apply_global_styles();
    QWidget* create_sidebar();
    QWidget* create_logo_block();
    QWidget* create_sidebar_footer();
    QWidget* create_dashboard_page();
    QWidget* create_disk_card(const std::string& drive);
    QWidget* create_clean_page();
    QWidget* create_settings_page();
    QWidget* create_space_map_page();
    QWidget* create_about_info_card(QWidget* parent);
};

}  // namespace sorvane
