/*
 * Keeps a panel laid over another widget's area. An Overlay object is parented to the panel, so it
 * is destroyed with it, and it watches events on both widgets. When the area moves or resizes, or
 * the panel is shown, the area's geometry is copied onto the panel; on show the panel is also
 * raised above its siblings.
 */
#include "circulation/PanelOverlay.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace circulation {

namespace {

class Overlay : public QObject {
public:
    Overlay(QWidget* panel, QWidget* area) : QObject(panel), panel_(panel), area_(area) {
        panel->installEventFilter(this);
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool follow = watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move);
        const bool shown = watched == panel_ && event->type() == QEvent::Show;
        if ((follow || shown) && panel_ && area_) {
            panel_->setGeometry(area_->geometry());
            if (shown)
                panel_->raise();
        }
        // Returning false lets both widgets handle every event as usual.
        return false;
    }

private:
    // A QPointer becomes null when its widget is destroyed, and the check in eventFilter then
    // skips the geometry copy.
    QPointer<QWidget> panel_;
    QPointer<QWidget> area_;
};

}

void overlayPanel(QWidget* panel, QWidget* area) {
    // With the background filled, the covered area does not show through the panel.
    panel->setAutoFillBackground(true);
    new Overlay(panel, area);
}

}
