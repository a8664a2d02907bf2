#include "shell/MdiMain.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"

#include <QMdiArea>

namespace shell {

MdiMain::MdiMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MdiMain"));
    setWindowTitle(QStringLiteral("MdiMain"));
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(area_);
    ui::setMdiArea(area_);
    ui::setBoxParent(this);
}

}
