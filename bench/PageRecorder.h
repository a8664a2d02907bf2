#pragma once

// Records what a report draws on a page, in its device's units (twips), so a
// bare program can draw the same strings, lines, boxes and pictures itself.

#include <QBrush>
#include <QDataStream>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTransform>

namespace bench {

// What our report drew, in its device's units.
struct Drawn {
    enum Kind { Text, Line, Rect, Image } kind;
    QFont font;
    QPen pen;
    QBrush brush;
    QPointF at;
    QLineF line;
    QRectF rect;
    QString text;
};

// The pages carried to another process (a bare program started fresh).
inline QDataStream& operator<<(QDataStream& out, const Drawn& d) {
    return out << qint32(d.kind) << d.font << d.pen << d.brush << d.at << d.line << d.rect << d.text;
}
inline QDataStream& operator>>(QDataStream& in, Drawn& d) {
    qint32 kind = 0;
    in >> kind >> d.font >> d.pen >> d.brush >> d.at >> d.line >> d.rect >> d.text;
    d.kind = Drawn::Kind(kind);
    return in;
}

class Recorder : public QPaintEngine {
public:
    // Every feature: the painter hands over its primitives as drawn and its
    // transform beside them (without them it maps some primitives itself, and
    // turns others into polygons, before this records them).
    Recorder() : QPaintEngine(AllFeatures) {}
    QList<QList<Drawn>> pages;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyTransform)
            transform_ = state.transform();
        if (state.state() & DirtyPen)
            pen_ = state.pen();
        if (state.state() & DirtyBrush)
            brush_ = state.brush();
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { image(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { image(r); }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        pages.last() << Drawn{Drawn::Text, item.font(), pen_, {}, transform_.map(p), {}, {}, item.text()};
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            pages.last() << Drawn{Drawn::Line, {}, pen_, {}, {}, transform_.map(lines[i]), {}, {}};
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            pages.last() << Drawn{Drawn::Rect, {}, pen_, brush_, {}, {}, transform_.mapRect(rects[i]), {}};
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return User; }

private:
    void image(const QRectF& r) { pages.last() << Drawn{Drawn::Image, {}, {}, {}, {}, {}, transform_.mapRect(r), {}}; }
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSizeF page) : page_(page) {}
    Recorder recorder;
    QPaintEngine* paintEngine() const override { return const_cast<Recorder*>(&recorder); }
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return int(page_.width());
        case PdmHeight: return int(page_.height());
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1440;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    QSizeF page_;
};

}
