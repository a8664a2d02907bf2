#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/RowSource.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <deque>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QPagedPaintDevice;

namespace report {

// Draws a picture into its place at the device's own resolution.
using PictureDrawing = std::function<void(QPainter& painter, const QRectF& place)>;

// Pictures of the current row, by picture object name. A picture with a
// drawing of the same name is placed by its image and drawn by the drawing,
// for pictures (barcodes) that blur when their pixels are scaled to paper.
struct PictureSet : QHash<QString, QImage> {
    QHash<QString, PictureDrawing> drawings;
};
// Runs before a row of the section is drawn; may set pictures for that row only.
using SectionHook = std::function<void(const RowSource& rows, int row, PictureSet& pictures)>;

// A layout over its rows, cut into pages. One painting routine serves the
// preview, the printer, PDF files and images.
class Report {
public:
    Report(Layout layout, RowSource rows);

    const Layout& layout() const { return layout_; }
    const RowSource& rows() const { return rows_; }
    void setSectionHook(const QString& section, SectionHook hook);
    bool hasSectionHook(const QString& section) const { return hooks_.contains(section); }

    // Pages are laid out as they are first asked for, so that a viewer shows
    // the first page of thousands at once and lays out the rest meanwhile.
    // Every page: lays out what is left first (in the progress window).
    int pageCount() const;
    // The pages laid out so far, whole; all of them once isLaidOut().
    int pagesLaidOut() const;
    bool isLaidOut() const { return paging_.done; }
    // Lays out until `pages` pages are whole (or every page is).
    void layOutPages(int pages) const;
    // Lays out until the pages hold `rows` rows (or every page is laid out).
    void layOutRows(int rows) const;
    // Lays out a slice, asking `enough` now and then whether to stop; true
    // when every page is laid out.
    bool layOutSome(const std::function<bool()>& enough) const;
    // Lays out what is left, counting the rows in the progress window; with
    // `stoppable` its Cancel throws ui::WorkStopped and the pages stay as far
    // as they got.
    void layOutAll(bool stoppable) const;
    // Whether a page was drawn with the count of pages known so far ("7+"),
    // before every page was laid out.
    bool drewPartialCount() const { return drewPartialCount_; }
    // Draws page `page` (0-based; laid out first when it is not yet) with the
    // painter's origin at the page's top left corner and `scale` device units
    // to the twip.
    void paintPage(QPainter& painter, int page, double scaleX, double scaleY) const;
    // Sets the device's page to the layout's paper with no margins.
    void preparePage(QPagedPaintDevice& device) const;
    // Prints the printer's page range (every page when none is set), once every
    // page is laid out; stopped while laying out, it prints nothing.
    void print(QPrinter& printer) const;
    // Writes every page to a PDF file, replacing it whole; throws AppError, or
    // ui::WorkStopped when stopped while laying out (no file is touched).
    void writePdf(const QString& path) const;
    // The page as printed (every page laid out first).
    QImage pageImage(int page, int dotsPerInch = 96) const;

private:
    struct Band {
        const Section* section = nullptr;
        int row = -1;        // detail rows only
        int dataRow = -1;    // the row fields read: a header reads the page's first row
        double x = 0, y = 0;
        // Lines of each growing object of the section, in object order; empty
        // when every one of them takes a single line.
        QVector<quint16> lines;
    };
    // A page as its pagination left it; its bands are worked out again from
    // the rows when it is drawn, so a report of thousands of pages keeps a
    // few numbers a page.
    struct PageMark {
        int first = 0;             // the row its details begin at
        int end = 0;               // the row after its last detail
        int headerRow = -1;        // the row its headers read
        bool reportFooter = false; // the report footer closes it
    };
    // What drawing needs of an object, worked out once.
    struct Prepared {
        QFont font;
        QFontMetricsF metrics{QFont()};
        // The advance of each Latin-1 character in the font (shared by every
        // object in the same font); empty for objects that draw no text.
        std::shared_ptr<const QVector<double>> latin;
        int column = -1;   // a field's column among the rows
    };
    // Run once, by the constructor.
    void prepare();
    // The layout of the pages, a band of rows at a time.
    void startLayout() const;
    bool layOutBand() const;   // false once every page is laid out
    void finishLayout() const;
    double footerTop() const;
    int headerRowAt(int row) const;
    const Section* detailSection() const;   // none when it prints nothing
    int nextShown(const Section& detail, int row) const;
    // Whether row `row` is there, once the rows still to come have been read that far.
    bool hasRow(int row) const;
    // The report and page headers of `page` reading `headerRow`: where the
    // details begin; the bands go to `bands` when given.
    double placeHeaders(int page, int headerRow, QList<Band>* bands) const;
    // The next band of detail rows from `row` (one, or `across` labels)
    // before `end`, each row's lines, and its height; `row` moves past it.
    double nextGroup(const Section& detail, int page, int& row, int end, QVector<int>& group,
                     QVector<QVector<quint16>>& lines) const;
    QList<Band> bandsOf(int page) const;
    const QVector<Prepared>& prepared(const Section* section) const;
    // The band's lines for `dataRow` on `page` of `pages`, and the height it grows by.
    QVector<quint16> lineCounts(const Section& section, int dataRow, int page, int pages, int row) const;
    double growth(const Section& section, const QVector<quint16>& lines) const;
    QString objectText(const ReportObject& o, const Prepared& prep, int page, int pages, int row, int dataRow) const;
    bool isBlankRow(const Section& section, int row) const;
    void paintBand(QPainter& painter, const Band& band, int page) const;

    Layout layout_;
    RowSource rows_;
    QHash<QString, SectionHook> hooks_;
    // Where the layout has got to.
    struct Paging {
        bool started = false;
        bool done = false;
        int row = 0;                // the next row to place
        double y = 0;               // where it would go on the last page
        bool detailOnPage = false;  // the last page has a detail band
        int lastShown = -1;         // the last row placed
        QVector<int> group;         // the band at hand
        QVector<QVector<quint16>> lines;
    };
    mutable Paging paging_;
    mutable QVector<PageMark> pages_;
    mutable bool drewPartialCount_ = false;
    mutable std::deque<std::pair<int, QList<Band>>> bandCache_;   // the pages drawn last
    QVector<QVector<Prepared>> prepared_;   // by section, by object
};

// The width `text` takes in the font of `style`, in twips: layouts written in
// code size their columns with it.
double textWidth(const ReportObject& style, const QString& text);

// Finds and measures the fonts of a layout's texts and fields, as the first
// report made from it would at once, and readies their glyphs at the scale a
// viewer shows them at (PageView's pixels a twip): a screen that may print
// the layout pays for it while the librarian is busy, not at the click.
void prepareFonts(const Layout& layout, double pixelsPerTwip);

// Text objects may show values of the band's row as {=COLUMN}; a header band
// reads the first row of its page, a footer the last.
// The text a field shows for `value` in `format`: dates ("dd-MM-yyyy") from
// stored ISO text, numbers ("0", "0.00", "#,##0.00" with thousands in threes),
// anything else as stored. Null shows as empty text.
QString formatValue(const QVariant& value, const QString& format);

// Reads a picture by its content, whatever its file name ends with; a null
// image when there is none or it cannot be read.
QImage loadPicture(const QString& path);

// Takes `image` as what the file `path` holds now, as the program has just
// written it from that image, so that loading it reads nothing.
void rememberPicture(const QString& path, const QImage& image);

// The picture loaded or remembered for `path` while its file is unchanged
// since; a null image otherwise. Reads no file.
QImage knownPicture(const QString& path);

}
