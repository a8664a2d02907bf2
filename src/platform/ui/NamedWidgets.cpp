/*
 * Makes line edits, labels and push buttons with the given object name and parent; the icon form
 * of a button builds on the plain one, so both get the same name, caption and auto-default
 * setting.
 */
#include "platform/ui/NamedWidgets.h"

#include "platform/ui/StandardIcons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

QLineEdit* namedBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* namedButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a dialog, an auto-default button becomes the default while it has focus; switching this
    // off keeps Enter from being handled through that default-button mechanism.
    button->setAutoDefault(false);
    return button;
}

QPushButton* namedButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon, QWidget* parent) {
    QPushButton* button = namedButton(name, caption, parent);
    button->setIcon(ui::standardIcon(icon, parent));
    return button;
}

}
