#pragma once

#include "DiskCleaner.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <map>
#include <string>

class NotificationWidget;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace sorvane {

class CleanThread;
class ScanThread;

// The program's one window: the sidebar with the page buttons and the usage
// clock, the three pages, and the toast. Its fields are the state that the
// pages and the scan/clean controller share; all of it lives on the GUI thread.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

    void check_admin();
    void switch_page(int index);
    void update_usage_timer();
    void play_entrance_animation();
    void update_disk_info();
    void show_notification(const QString& message, const QString& notif_type = QStringLiteral("info"),
                           int duration = 3000);

    // About page actions.
    void check_update();
    void open_log_file();

    // --- window state ----------------------------------------------------------
    // Used for the drive list, the category table and the selected drive;
    // the window never scans or cleans with it.
    DiskCleaner cleaner;
    ScanThread* scan_thread = nullptr;    // the latest scan worker
    CleanThread* clean_thread = nullptr;  // the latest clean worker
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
    QLabel* status_label = nullptr;

private:
    void init_ui();
    void apply_global_styles();
    QWidget* create_sidebar();
    QWidget* create_logo_block();
    QWidget* create_sidebar_footer();
    QWidget* create_dashboard_page();
    QWidget* create_disk_card(const std::string& drive);
    QWidget* create_clean_page();
    QWidget* create_settings_page();
    QWidget* create_about_info_card(QWidget* parent);
};

}  // namespace sorvane
