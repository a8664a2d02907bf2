// Construction, destruction and showing the back buffer.
#include "grid/RecordGrid.h"

#include "grid/GridEditBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace grid {

RecordGrid::RecordGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("RecordGrid"));
    IsEnglishLocale = QLocale::languageToString(QLocale().language()) == QLatin1String("English");
    WindowAppearance = 1;
    SystemStyle = QApplication::style();
    // Both bars start hidden; the scroll-bar code shows them as rows and columns need.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    auto* box = new GridEditBox(viewport());
    box->onKeyPress = [this](QKeyEvent* event) { guarded([&] { editorKeyPress(event); }); };
    box->onKeyRelease = [this](QKeyEvent* event) { guarded([&] { keyReleaseEvent(event); }); };
    box->onDoubleClick = [this] { guarded([&] { txtEdit_DblClick(); }); };
    txtEdit = box;
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    txtEdit->setFrame(false);
    txtEdit->setAutoFillBackground(true);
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
    // The tooltip's hover wait, and text dropped from other programs.
    HoverTimer = new QTimer(this);
    HoverTimer->setObjectName(QStringLiteral("ToolTipHoverWait"));
    HoverTimer->setSingleShot(true);
    HoverTimer->setInterval(1500);
    connect(HoverTimer, &QTimer::timeout, this, [this] { guarded([&] { HoverWaitEnded(); }); });
    viewport()->setAcceptDrops(true);
}

RecordGrid::~RecordGrid() {
    // No pass may start while the grid is torn down.
    Painting = true;
    RedrawEffective = false;
    Redraw_ = false;
    DragScrollDirection = 0;
    ReleaseScrollBars();
    SubclassRemoveAll();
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
    UserControl_Resize();
}

}
