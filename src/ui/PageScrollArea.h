#pragma once

#include <QScrollArea>

namespace sorvane {

// Holds the page stack and scrolls it when the window is smaller than a
// page needs (a small or scaled screen), instead of squeezing its widgets.
// A page is given all the room there is, and never less than its minimum:
// a page with wrapped text must not ask for its preferred height, which
// would make it scroll at sizes where it fits.
class PageScrollArea : public QScrollArea {
    Q_OBJECT
public:
    PageScrollArea(QWidget* pages, QWidget* parent = nullptr);
};

}  // namespace sorvane
