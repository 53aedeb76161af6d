#pragma once

#include <QComboBox>
#include <QRect>

namespace sorvane {

// The clean page's drive selector: a combo box that draws its own drop-down
// arrow, a triangle in the theme's accent. A combo box with a styled
// drop-down gets no arrow from Fusion (Linux) and a differently drawn one
// from each other platform style, so its sheet turns theirs off.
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
