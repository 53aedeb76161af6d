#include "PageScrollArea.h"

#include <QResizeEvent>

namespace sorvane {

namespace {

// The scroll area's widget: it takes its size limits from the pages and
// lays them over itself, with no layout, so that the scroll area sees no
// height-for-width to follow.
class PageHost : public QWidget {
public:
    PageHost(QWidget* pages, QWidget* parent) : QWidget(parent), pages_(pages)
    {
        pages_->setParent(this);
        setMinimumSize(pages_->minimumSizeHint());
    }

    QSize sizeHint() const override { return pages_->minimumSizeHint(); }
    QSize minimumSizeHint() const override { return pages_->minimumSizeHint(); }

protected:
    bool event(QEvent* e) override
    {
        // A page that grows (the live log shown) raises the floor.
        if (e->type() == QEvent::LayoutRequest)
            setMinimumSize(pages_->minimumSizeHint());
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        pages_->setGeometry(QRect(QPoint(0, 0), e->size()));
        QWidget::resizeEvent(e);
    }

private:
    QWidget* pages_;
};

}  // namespace

PageScrollArea::PageScrollArea(QWidget* pages, QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setWidget(new PageHost(pages, this));
}

}  // namespace sorvane
