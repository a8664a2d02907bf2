/*
 * Pushes Qt's wait override cursor on construction and pops it once, at restore() or at
 * destruction, whichever comes first.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace ui {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::~WaitCursor() { restore(); }

void WaitCursor::restore() {
    if (active_)
        QApplication::restoreOverrideCursor();
    active_ = false;
}

}
