// Construction, destruction and showing the back buffer.
#include "grid/RecordGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace grid {

RecordGrid::RecordGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("RecordGrid"));
    txtEdit = new QLineEdit(viewport());
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    txtEdit->setFrame(false);
    txtEdit->hide();
    // The tooltip is a window of its own so that it may reach past the grid.
    picToolTip = new QLabel(nullptr, Qt::ToolTip);
    picToolTip->setObjectName(QStringLiteral("picToolTip"));
    picToolTip->setFrameStyle(QFrame::Box | QFrame::Plain);
    picToolTip->setLineWidth(1);
    picToolTip->setAutoFillBackground(true);
    picToolTip->setForegroundRole(QPalette::ToolTipText);
    picToolTip->setBackgroundRole(QPalette::ToolTipBase);
    picToolTip->setEnabled(false);
    picToolTip->hide();
}

RecordGrid::~RecordGrid() {
    Painting = true;
    RedrawEffective = false;
    Redraw_ = false;
    delete picToolTip;
}

void RecordGrid::paintEvent(QPaintEvent*) {
    if (buffer_.isNull())
        return;
    QPainter painter(viewport());
    painter.drawImage(0, 0, buffer_);
}

void RecordGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
}

}
