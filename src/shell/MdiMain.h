#pragma once

#include <QMainWindow>

class QMdiArea;

namespace shell {

// The main window: every screen opens as a child window in its MDI area.
class MdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiMain(QWidget* parent = nullptr);
    QMdiArea* area() const { return area_; }

private:
    QMdiArea* area_;
};

}
