#include "shell/MdiWorkspace.h"

#include "platform/ui/Drawing.h"

#include <QPainter>

namespace shell {

MdiWorkspace::MdiWorkspace(QWidget* parent) : QMdiArea(parent) {
    setObjectName(QStringLiteral("mdiArea"));
    setBackground(ui::oleColor(0x8000000C));   // the application workspace colour
    // Closing a window brings back the one that was in use before it, not the
    // first one opened (the home screen).
    setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // QMdiArea's own way is kept (no DontMaximizeSubWindowOnActivation): a
    // window brought to the front while the one in use is maximised is
    // maximised in its place, so the menu bar's buttons are those of the
    // window in front.
}

void MdiWorkspace::setPicture(const QPixmap& picture) {
    picture_ = picture;
    viewport()->update();
}

void MdiWorkspace::paintEvent(QPaintEvent* event) {
    QMdiArea::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    const QSize size = picture_.deviceIndependentSize().toSize();
    p.drawPixmap(QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size), picture_);
}

}
