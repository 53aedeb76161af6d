#pragma once

#include "SpaceMapTree.h"

#include <QWidget>

class QHBoxLayout;

namespace sorvane {

// The way from the scanned folder down to the one the map shows, one
// button a folder: a press goes back up to it.
class SpaceBreadcrumbs : public QWidget {
    Q_OBJECT
public:
    explicit SpaceBreadcrumbs(QWidget* parent = nullptr);

    void show_path(const SpaceMapTree* tree, TreemapSource::Entry folder);
    QStringList texts() const;  // the buttons' texts, top first

signals:
    void folder_chosen(sorvane::TreemapSource::Entry folder);

private:
    QHBoxLayout* layout_ = nullptr;
};

}  // namespace sorvane
