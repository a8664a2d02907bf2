#pragma once

#include "platform/db/Database.h"

#include <QLabel>
#include <QString>
#include <QVariant>

class QLineEdit;
class QGroupBox;
class QFormLayout;

// Small pieces the two voucher screens build themselves from.
namespace circulation {

// A label that acts on a click, as the screens' links and "X" marks do.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    ClickLabel(const QString& text, const QString& name, QWidget* parent = nullptr);
signals:
    void clicked();
protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

QLineEdit* newBox(const QString& name, QWidget* parent);
// A box under its caption in a form layout.
QLineEdit* addBox(QFormLayout* form, const QString& caption, const QString& name, QWidget* parent);
QGroupBox* newFrame(const QString& caption, const QString& name, QWidget* parent);

// A stored value as a box shows it: Null is empty, numbers in plain decimals.
QString cellText(const QVariant& value);

// The main database the screens work on (error 91 when it never opened).
const db::DatabasePtr& mainDatabase();

// Closes a screen together with the child window that holds it.
void closeScreenWindow(QWidget* screen);

}
