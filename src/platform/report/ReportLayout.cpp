/*
 * Implements the lookups over a layout's sections and objects, and the builders that fill in one
 * ReportObject of each kind. The lookups scan in list order and return the first match.
 */
#include "platform/report/ReportLayout.h"

namespace report {

// Columns match regardless of case, so a field "T1" answers "t1".
bool Section::hasField(const QString& column) const {
    for (const ReportObject& o : objects)
        if (o.kind == ObjectKind::Field && o.field.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Names must match exactly, case included; null when none does. The pointer stays valid only while
// `sections` is unchanged.
const Section* Layout::section(const QString& name) const {
    for (const Section& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

const Section* Layout::sectionOfKind(SectionKind kind) const {
    for (const Section& s : sections)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

// Keeps the first spelling met, in section then object order: fields "T1" then "t1" give just
// "T1".
QStringList Layout::fieldColumns() const {
    QStringList columns;
    for (const Section& s : sections)
        for (const ReportObject& o : s.objects)
            if (o.kind == ObjectKind::Field && !columns.contains(o.field, Qt::CaseInsensitive))
                columns << o.field;
    return columns;
}

ReportObject textObject(const QString& text, const QRectF& rect, double size, bool bold, Qt::Alignment align) {
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.text = text;
    o.rect = rect;
    o.fontSize = size;
    o.bold = bold;
    o.align = align;
    return o;
}

ReportObject fieldObject(const QString& column, const QRectF& rect, double size, bool bold, Qt::Alignment align,
                         const QString& format) {
    // Built on an empty-text object so size, weight and alignment are set in one place; only the
    // kind and column differ.
    ReportObject o = textObject({}, rect, size, bold, align);
    o.kind = ObjectKind::Field;
    o.field = column;
    o.format = format;
    return o;
}

ReportObject lineObject(double x1, double y1, double x2, double y2, double width) {
    ReportObject o;
    o.kind = ObjectKind::Line;
    // The rectangle is not normalized, so topLeft and bottomRight keep the two endpoints as given
    // even when x2 < x1.
    o.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    o.penWidth = width;
    return o;
}

ReportObject boxObject(const QRectF& rect, double width) {
    ReportObject o;
    o.kind = ObjectKind::Box;
    o.rect = rect;
    o.penWidth = width;
    return o;
}

ReportObject pictureObject(const QString& name, const QRectF& rect, const QString& file) {
    ReportObject o;
    o.kind = ObjectKind::Picture;
    o.name = name;
    o.rect = rect;
    o.file = file;
    return o;
}

}
