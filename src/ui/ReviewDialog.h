#pragma once

#include "ReviewItemModel.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace sorvane {

// One category's items before a clean: the user looks through them, filters
// and sorts them, unticks what must stay, and opens an item's folder. Works
// on a copy of the ticks; the caller takes them back with ticks() when the
// dialog was accepted.
class ReviewDialog : public QDialog {
    Q_OBJECT
public:
    // `folders`: the items are folders (the empty-folder scan), which the
    // totals then count as such.
    ReviewDialog(const QString& category_name, ItemTicks ticks, ReviewItemModel::Ticking ticking, bool folders,
                 QWidget* parent = nullptr);

    const ItemTicks& ticks() const { return model_->ticks(); }
    ReviewItemModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    QLineEdit* filter_edit() const { return filter_edit_; }
    QLabel* summary_label() const { return summary_label_; }
    QLabel* shown_label() const { return shown_label_; }
    QPushButton* select_all_button() const { return select_all_button_; }
    QPushButton* select_none_button() const { return select_none_button_; }
    QPushButton* open_folder_button() const { return open_folder_button_; }
    // The items are a recycle bin's: the list says when each was deleted
    // and whether it is a folder.
    void set_bin_listing(bool on);
    // Applies what the filter box holds now, without waiting for the pause
    // that a long list waits for between keys.
    void apply_filter();
    // Space: ticks every selected row, or unticks them all when the current
    // one is ticked.
    void toggle_selected();
    void open_current_folder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString note_text() const;
    void update_summary();
    void update_open_button();

    ReviewItemModel* model_ = nullptr;
    bool folders_ = false;
    QTableView* view_ = nullptr;
    QLineEdit* filter_edit_ = nullptr;
    QTimer* filter_timer_ = nullptr;
    QLabel* summary_label_ = nullptr;
    QLabel* shown_label_ = nullptr;
    QPushButton* select_all_button_ = nullptr;
    QPushButton* select_none_button_ = nullptr;
    QPushButton* open_folder_button_ = nullptr;
};

}  // namespace sorvane
