#pragma once

#include <QString>

// Style sheets of the clean page and the status looks its controller sets.
// Eight-digit palette colours go through qss_color() here, so none of these
// sheets carries the opacity-last form Qt would misread.
namespace sorvane::clean_page_style {

// --- header and drive selector ----------------------------------------------------
QString page();  // reaches inside
QString title();
QString transparent_container();  // reaches inside
QString drive_label();
QString drive_combo();
QString current_drive_label();

// --- options panel ----------------------------------------------------------------
QString options_title();
QString select_all_button();
QString deselect_all_button();
QString scroll_area();
QString option_row();  // a QWidget rule: reaches the check box inside
QString check_box();

// --- results panel ----------------------------------------------------------------
QString results_title();
QString total_size_label();
QString file_count_label();
QString result_list();
QString large_files_text();
QString log_text();
QString progress_bar();
QString progress_percent();
QString terminal_label();
QString terminal_toggle();
QString terminal_log();

// --- status line ----------------------------------------------------------------------
QString status_ready();
QString status_scanning();  // also after a clean
QString status_cleaning();
QString status_with_large_files();
QString status_without_large_files();

// --- the dialogs that list a scan's items (review, duplicates) -------------------------
QString item_dialog();  // reaches inside

}  // namespace sorvane::clean_page_style
