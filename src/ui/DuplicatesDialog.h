#pragma once

#include "DuplicateSelection.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeView;

namespace sorvane {

class DuplicateSelectionModel;

// Lets the user choose, group by group, which copies of the duplicate files
// to remove. Works on a copy of the selection; the caller takes it back with
// selection() when the dialog was accepted.
class DuplicatesDialog : public QDialog {
    Q_OBJECT
public:
    explicit DuplicatesDialog(DuplicateSelection selection, QWidget* parent = nullptr);

    const DuplicateSelection& selection() const;

    QTreeView* view() const { return view_; }
    QPushButton* auto_button() const { return auto_button_; }
    QPushButton* keep_button() const { return keep_button_; }
    QPushButton* clear_button() const { return clear_button_; }
    QPushButton* accept_button() const { return accept_button_; }
    QLabel* summary_label() const { return summary_label_; }

private:
    void update_summary();
    void update_keep_button();
    void keep_current_copy();

    DuplicateSelectionModel* model_ = nullptr;
    QTreeView* view_ = nullptr;
    QPushButton* auto_button_ = nullptr;
    QPushButton* keep_button_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QPushButton* accept_button_ = nullptr;
    QLabel* summary_label_ = nullptr;
};

}  // namespace sorvane
