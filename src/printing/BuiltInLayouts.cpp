/*
 * Builds list report layouts: `listLayout` sizes the columns with `columnWidths`, chooses portrait
 * or landscape, and stacks a page header, a detail row, an optional report footer and a page
 * footer. `builtInLayout` maps each of four report names to a column list, runs it through
 * `listLayout` and renames the result with `titled`. All positions and sizes are in twips, the
 * unit of `ListColumn::width`. The page header's objects sit at fixed offsets, and
 * `crtFeesRegister` edits them by position afterwards.
 */
#include "printing/BuiltInLayouts.h"

#include "platform/report/Report.h"

#include <cmath>

namespace printing {
namespace {
using namespace report;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
// `cellRect` insets each cell's text by this much on both sides, and `columnWidths` adds it twice
// (plus one) to every measured width, so a measured value still fits inside its cell.
constexpr double kPad = 45;        // each side of a cell's text
constexpr double kCellSize = 8;    // points, values and headings

// The built-in layouts' names are the old report objects'; a saved copy is
// called after the list it prints.
Layout titled(Layout layout, const QString& title) {
    layout.title = title;
    return layout;
}

QRectF cellRect(double x, double y, double w, double h) { return QRectF(x + kPad, y, w - 2 * kPad, h); }

// The width of each column: one-line columns as wide as their widest value or
// caption, text columns sharing what is left, never narrower than their caption.
QList<double> columnWidths(const QList<ListColumn>& columns, double width) {
    ReportObject value = textObject({}, {}, kCellSize);
    ReportObject heading = textObject({}, {}, kCellSize, true);
    QList<double> widths;
    double fixed = 0, shares = 0;
    for (const ListColumn& c : columns) {
        const double caption = std::ceil(textWidth(heading, c.caption)) + 2 * kPad + 1;
        if (c.widest.isEmpty()) {
            widths << caption;
            shares += c.width;
        } else {
            widths << std::max(caption, std::ceil(textWidth(value, c.widest)) + 2 * kPad + 1);
            fixed += widths.last();
        }
    }
    // Clamped at zero when the fixed columns alone overrun the width; the text columns then keep
    // their caption widths.
    const double rest = std::max(0.0, width - fixed);
    // The caption-only widths, kept as the floor that taking room back never cuts below.
    const QList<double> least = widths;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].widest.isEmpty())
            widths[i] = std::max(widths[i], shares > 0 ? rest * columns[i].width / shares : 0);
    // A caption that widened its column takes the room from the text columns that have some to spare.
    double over = -width;
    // `over` ends as the sum of all widths minus the target width.
    for (double w : widths)
        over += w;
    double spare = 0;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].widest.isEmpty())
            spare += widths[i] - least[i];
    // A zero width (as `listLayout` passes to learn the minimum widths) skips this step. Each text
    // column gives up room in proportion to its own spare, so none drops below `least`.
    if (width > 0 && over > 0 && spare > 0)
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].widest.isEmpty())
                widths[i] -= std::min(over, spare) * (widths[i] - least[i]) / spare;
    return widths;
}

ReportObject growing(ReportObject o) {
    o.grow = true;
    return o;
}
}

Layout listLayout(const QString& name, const QString& title, const QString& titleField,
                  const QList<ListColumn>& columns, const QString& footerText) {
    Layout layout;
    layout.name = name;
    // The width the columns would like: one-line columns as they need, text columns their share.
    double total = 0;
    // With width 0, `columnWidths` returns the caption widths for text columns and the full
    // measured widths for one-line columns.
    const QList<double> least = columnWidths(columns, 0);
    for (int i = 0; i < columns.size(); ++i)
        total += columns[i].widest.isEmpty() ? std::max(columns[i].width, least[i]) : least[i];
    // 11906 - 1080 is the portrait body width, the page width less the two 540 margins set below.
    // Columns wanting more than that turn the page.
    const bool landscape = total > 11906 - 1080;
    layout.pageSize = landscape ? QSizeF(16838, 11906) : QSizeF(11906, 16838);
    layout.marginLeft = layout.marginRight = 540;
    layout.marginTop = 540;
    layout.marginBottom = 540;
    // The widths are worked out again against the chosen page's body width, so the text columns
    // fill it.
    const double width = layout.bodyWidth();
    const QList<double> widths = columnWidths(columns, width);

    Section header;
    header.name = QStringLiteral("PH");
    header.kind = SectionKind::PageHeader;
    header.objects << growing(fieldObject(QStringLiteral("c1"), QRectF(0, 0, width, 380), 16, true, kCentre));
    header.objects << growing(textObject(QStringLiteral("{=c2} {=c3} {=c4}"), QRectF(0, 380, width, 260), 9, false, kCentre));
    header.objects << growing(textObject(QStringLiteral("Phone : {=c5}   Mobile : {=c6}   E-mail : {=c7}"),
                                         QRectF(0, 640, width, 240), 8, false, kCentre));
    header.objects << lineObject(0, 920, width, 920, 20);
    if (titleField.isEmpty())
        header.objects << growing(textObject(title, QRectF(0, 960, width, 320), 11, true, kCentre));
    else
        header.objects << growing(fieldObject(titleField, QRectF(0, 960, width, 320), 11, true, kCentre));
    double x = 0;
    // `builtInLayout`'s member ledger moves every header object whose top is at or below 1340 down
    // by 300. If this offset changes, that threshold must change with it.
    const double headTop = 1340;
    header.objects << boxObject(QRectF(0, headTop, width, 300), 15);
    // `last()` is the heading box just appended, shaded behind the captions.
    header.objects.last().fill = QColor(0xe8, 0xe8, 0xe8);
    for (int i = 0; i < columns.size(); ++i) {
        // The headings and the detail cells advance `x` by the same widths, so each caption sits
        // over its column's values.
        header.objects << textObject(columns[i].caption, cellRect(x, headTop, widths[i], 300), kCellSize, true, columns[i].align);
        x += widths[i];
    }
    header.height = headTop + 300;
    layout.sections << header;

    Section detail;
    detail.name = QStringLiteral("D");
    detail.kind = SectionKind::Detail;
    detail.height = 270;
    x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const ListColumn& c = columns[i];
        ReportObject cell = fieldObject(c.field, cellRect(x, 0, widths[i], 270), kCellSize, false, c.align, c.format);
        // Only text columns grow to further lines; one-line columns keep the fixed row height.
        cell.grow = c.widest.isEmpty();
        detail.objects << cell;
        x += widths[i];
    }
    // A light rule under each row separates the rows.
    detail.objects << lineObject(0, 270, width, 270, 5);
    detail.objects.last().color = QColor(0xa0, 0xa0, 0xa0);
    layout.sections << detail;

    // Only `crtBooksList` passes a footer text, so only its layout gets this section.
    if (!footerText.isEmpty()) {
        Section end;
        end.name = QStringLiteral("RF");
        end.kind = SectionKind::ReportFooter;
        end.height = 400;
        end.objects << lineObject(0, 40, width, 40, 20);
        end.objects << growing(textObject(footerText, QRectF(0, 80, width, 300), 9, true, kRight));
        layout.sections << end;
    }

    Section footer;
    footer.name = QStringLiteral("PF");
    footer.kind = SectionKind::PageFooter;
    footer.height = 300;
    footer.objects << lineObject(0, 20, width, 20, 10);
    footer.objects << textObject(QStringLiteral("Page {page} of {pages}"), QRectF(0, 60, width, 240), 8, false, kRight);
    layout.sections << footer;
    return layout;
}

Layout builtInLayout(const QString& name) {
    // `t.arg(n)` gives the print table column name `T` followed by `n`.
    const QString t = QStringLiteral("T%1");
    const QString noFormat;
    auto date = [&](const QString& caption, const QString& field) {
        // Width 0 because a one-line column is sized from its `widest` value, not from a share.
        return ListColumn(caption, field, 0, Qt::AlignLeft | Qt::AlignVCenter, noFormat, widest::Date);
    };
    auto whole = [&](const QString& caption, const QString& field, const QString& format = {}) {
        return ListColumn(caption, field, 0, kRight, format, widest::Long);
    };
    auto amount = [&](const QString& caption, const QString& field, const QString& format = {}) {
        return ListColumn(caption, field, 0, kRight, format, widest::Amount);
    };
    // The registers print the texts their lists show, column for column.
    const QList<ListColumn> voucher = {
        date(QStringLiteral("Date"), t.arg(1)), whole(QStringLiteral("Sr No."), t.arg(2)),
        whole(QStringLiteral("Card No."), t.arg(3)), {QStringLiteral("Acc No."), t.arg(4), 900},
        {QStringLiteral("Name"), t.arg(5), 1500}, {QStringLiteral("Roll No."), t.arg(6), 700},
        {QStringLiteral("Title"), t.arg(7), 2000}, {QStringLiteral("Author"), t.arg(8), 1300},
        {QStringLiteral("Subject"), t.arg(9), 1000}, {QStringLiteral("Publisher"), t.arg(10), 1100},
        {QStringLiteral("Edition"), t.arg(11), 800}};
    if (name == QLatin1String("crtBookReceiptRegister"))   // the issue register's rows
        return titled(listLayout(name, {}, QStringLiteral("T16"),
                                 voucher + QList<ListColumn>{{QStringLiteral("Year"), t.arg(12), 550},
                                                             date(QStringLiteral("To be recd."), t.arg(13))}),
                      QStringLiteral("Issue Register"));
    if (name == QLatin1String("crtBookIssueRegister"))   // the receipt register's rows
        return titled(listLayout(name, {}, QStringLiteral("T16"),
                                 voucher + QList<ListColumn>{whole(QStringLiteral("Days Delayed"), t.arg(12)),
                                                             amount(QStringLiteral("Total Fine"), t.arg(13)),
                                                             {QStringLiteral("Rec. No."), t.arg(14), 800}}),
                      QStringLiteral("Receipt Register"));
    if (name == QLatin1String("crtFeesRegister")) {   // the member ledger
        Layout layout = listLayout(name, QStringLiteral("MEMBER LEDGER"), {},
                          {whole(QStringLiteral("Sr No."), QStringLiteral("N1"), QStringLiteral("0")),
                           {QStringLiteral("Author"), t.arg(1), 1600}, {QStringLiteral("Title"), t.arg(2), 2600},
                           {QStringLiteral("Acc. No."), t.arg(3), 900},
                           amount(QStringLiteral("Cost"), QStringLiteral("N2"), QStringLiteral("0.00")),
                           date(QStringLiteral("Issue Dt."), t.arg(4)), date(QStringLiteral("Ret. Dt."), t.arg(5)),
                           whole(QStringLiteral("Days Del."), t.arg(6)), amount(QStringLiteral("Fine"), t.arg(7)),
                           {QStringLiteral("Rec. No."), t.arg(8), 800}, {QStringLiteral("Remarks"), t.arg(9), 1500}});
        // The member line sits under the title on every page.
        Section& header = layout.sections[0];
        // This moves the heading box and captions down 300 twips. The member line added below
        // (1300 to 1600) then sits between the title, which ends at 1280, and the headings, which
        // now start at 1640.
        for (ReportObject& o : header.objects)
            if (o.rect.top() >= 1340)
                o.rect.translate(0, 300);
        header.objects << growing(fieldObject(QStringLiteral("T16"), QRectF(0, 1300, layout.bodyWidth(), 300), 9, false, kCentre));
        // This grows the header to match the shifted headings, from 1640 to 1940.
        header.height += 300;
        return titled(layout, QStringLiteral("Member Ledger"));
    }
    if (name == QLatin1String("crtBooksList"))
        return titled(listLayout(name, QStringLiteral("BOOKS LIST"), {},
                          {whole(QStringLiteral("S.No."), QStringLiteral("N1"), QStringLiteral("0")),
                           {QStringLiteral("Acc. No."), t.arg(1), 800}, {QStringLiteral("Title"), t.arg(2), 2600},
                           {QStringLiteral("Author"), t.arg(3), 1600}, {QStringLiteral("Subject"), t.arg(4), 1100},
                           {QStringLiteral("Publisher"), t.arg(5), 1300}, {QStringLiteral("Edition"), t.arg(6), 650},
                           {QStringLiteral("Year"), t.arg(7), 550}, {QStringLiteral("Pages"), t.arg(8), 550},
                           {QStringLiteral("Class"), t.arg(15), 800}, {QStringLiteral("Call No."), t.arg(27), 800},
                           ListColumn(QStringLiteral("Barcode"), t.arg(21), 0, Qt::AlignLeft | Qt::AlignVCenter, noFormat,
                                      widest::Barcode),
                           amount(QStringLiteral("Cost"), t.arg(13))},
                          QStringLiteral("No. of Books : {=T25}      Total Cost of Books : {=T26}")),
                      QStringLiteral("Books List"));
    // A default `Layout`, which the header calls empty, for any other name.
    return {};
}

}
