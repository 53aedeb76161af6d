#include "MainWindow.h"

namespace sorvane {

MainWindow::MainWindow()
{
    setWindowTitle("Sorvane");
    setMinimumSize(1400, 900);
    resize(1600, 1000);
}

}  // namespace sorvane
