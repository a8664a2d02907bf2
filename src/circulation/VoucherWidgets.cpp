#include "circulation/VoucherWidgets.h"

#include "circulation/VoucherRecord.h"
#include "core/Databases.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace circulation {

ClickLabel::ClickLabel(const QString& text, const QString& name, QWidget* parent) : QLabel(text, parent) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline;"));
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

QLineEdit* newBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

QLineEdit* addBox(QFormLayout* form, const QString& caption, const QString& name, QWidget* parent) {
    QLineEdit* box = newBox(name, parent);
    form->addRow(caption, box);
    return box;
}

QGroupBox* newFrame(const QString& caption, const QString& name, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    return frame;
}

QString cellText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(value.toDouble());
    default:
        return value.toString();
    }
}

const db::DatabasePtr& mainDatabase() {
    core::mainDb();
    return core::MainDatabase;
}

void closeScreenWindow(QWidget* screen) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}

}
