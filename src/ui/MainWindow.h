#pragma once

#include <QMainWindow>

namespace sorvane {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
};

}  // namespace sorvane
