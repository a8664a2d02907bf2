#pragma once

#include "core/frmSplash.h"

#include <QApplication>

// Whether a start left its splash screen up.
inline bool splashShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<core::frmSplash*>(w))
            return true;
    return false;
}

// Takes down what a start left of its splash screen, before the next start.
inline void deleteSplashes() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<core::frmSplash*>(w))
            delete w;
}
