#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// A report layout: a page and named sections of drawing objects. Every length
// is in twips (1440 to the inch), so one layout prints alike on every device.
namespace report {

enum class ObjectKind { Text, Field, Line, Box, Picture };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;            // picture objects are found by it ("picCake")
    QRectF rect;             // twips inside the section; a line runs from topLeft to bottomRight
    QString text;            // Text: may hold {page}, {pages}, {row} and {rows}
    QString field;           // Field: the row source's column ("T1")
    QString format;          // Field: "dd-MM-yyyy", "0.00", "0" ... (empty: as stored)
    QString fontFamily = QStringLiteral("Liberation Sans");
    double fontSize = 9;     // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // Nothing is cut: a text too wide for its rectangle is drawn smaller until
    // it fits. `wrap` breaks it into lines inside the rectangle first; `grow`
    // breaks it into as many lines as it needs and the section grows with it.
    bool wrap = false;
    bool grow = false;
    // With `wrap`: at most this many lines at the object's own size, the last
    // ending with "…" when the text needs more. Only a label of fixed size
    // (a sticker) cuts its text; 0 keeps the shrinking above.
    int lines = 0;
    double penWidth = 15;    // Line and Box
    QColor color = Qt::black;
    QColor fill;             // Box: invalid means no fill
    QString file;            // Picture: a fixed picture below the program's folder
    bool keepAspect = true;  // Picture
    // Picture: one picture pixel to a screen pixel (15 twips), centred, shrunk
    // only when it does not fit, so barcode modules stay whole.
    bool nativeSize = false;
};

enum class SectionKind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };

struct Section {
    QString name;            // the hooks find sections by it ("D", "Section5")
    SectionKind kind = SectionKind::Detail;
    double height = 0;
    // Label sheets: a detail section may place rows side by side, `across`
    // to a band, each `acrossStep` twips to the right of the one before.
    int across = 1;
    double acrossStep = 0;
    // A detail row whose fields are all empty is not printed unless the
    // section keeps it (a label sheet's positions left free).
    bool keepEmpty = false;
    QList<ReportObject> objects;

    // Whether a field object of this section shows `column`.
    bool hasField(const QString& column) const;
};

struct Layout {
    QString name;
    QString title;   // what the report is called where its name is not (a built-in layout)
    QSizeF pageSize{11906, 16838};   // A4 portrait
    double marginLeft = 720, marginTop = 720, marginRight = 720, marginBottom = 720;
    QList<Section> sections;

    const Section* section(const QString& name) const;
    const Section* sectionOfKind(SectionKind kind) const;
    // Every column a field object shows.
    QStringList fieldColumns() const;
    double bodyWidth() const { return pageSize.width() - marginLeft - marginRight; }
    // The title, else the name: what a saved copy of the report is called.
    QString shownTitle() const { return title.isEmpty() ? name : title; }
};

// Small builders for layouts written in code.
ReportObject textObject(const QString& text, const QRectF& rect, double size = 9, bool bold = false,
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
ReportObject fieldObject(const QString& column, const QRectF& rect, double size = 9, bool bold = false,
                         Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, const QString& format = {});
ReportObject lineObject(double x1, double y1, double x2, double y2, double width = 15);
ReportObject boxObject(const QRectF& rect, double width = 15);
ReportObject pictureObject(const QString& name, const QRectF& rect, const QString& file = {});

}
