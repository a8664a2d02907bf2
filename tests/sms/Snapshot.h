#pragma once

#include <QString>

class QWidget;

// Writes the widget as "<name>.png" into the folder named by TOMEVALE_PNG_DIR,
// when that is set, so a person can look at the screen; otherwise nothing.
void savePicture(QWidget* widget, const QString& name);
