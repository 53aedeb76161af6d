#pragma once

#include <QComboBox>
#include <QRect>

namespace sorvane {

// The clean page's drive selector: a combo box that draws its own drop-down
// arrow, a triangle in the theme's accent (grey while it is disabled). Once
// a sheet styles the drop-down, no style draws an arrow there (Fusion on
// Linux showed none at all); drawn here, it is the same on every platform.
class DriveSelector : public QComboBox {
    Q_OBJECT
public:
    explicit DriveSelector(QWidget* parent = nullptr);

    // Where the arrow is drawn: the middle of the drop-down part.
    QRect arrow_rect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace sorvane
