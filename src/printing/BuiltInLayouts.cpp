#include "printing/BuiltInLayouts.h"

namespace printing {
namespace {
using namespace report;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// A right-aligned number keeps a gap before the next column's text.
QRectF cellRect(double x, double y, double w, double h, Qt::Alignment align) {
    return (align & Qt::AlignRight) ? QRectF(x + 40, y, w - 200, h) : QRectF(x + 40, y, w - 80, h);
}
}

Layout listLayout(const QString& name, const QString& title, const QString& titleField,
                  const QList<ListColumn>& columns, const QString& footerText) {
    Layout layout;
    layout.name = name;
    double total = 0;
    for (const ListColumn& c : columns)
        total += c.width;
    const bool landscape = total > 11906 - 1080;
    layout.pageSize = landscape ? QSizeF(16838, 11906) : QSizeF(11906, 16838);
    layout.marginLeft = layout.marginRight = 540;
    layout.marginTop = 540;
    layout.marginBottom = 540;
    const double width = layout.bodyWidth();
    // Columns stretch to the page so that the rules meet the margins.
    const double stretch = total > 0 ? width / total : 1;

    Section header;
    header.name = QStringLiteral("PH");
    header.kind = SectionKind::PageHeader;
    header.objects << fieldObject(QStringLiteral("c1"), QRectF(0, 0, width, 380), 16, true, kCentre);
    header.objects << textObject(QStringLiteral("{=c2} {=c3} {=c4}"), QRectF(0, 380, width, 260), 9, false, kCentre);
    header.objects << textObject(QStringLiteral("Phone : {=c5}   Mobile : {=c6}   E-mail : {=c7}"),
                                 QRectF(0, 640, width, 240), 8, false, kCentre);
    header.objects << lineObject(0, 920, width, 920, 20);
    if (titleField.isEmpty())
        header.objects << textObject(title, QRectF(0, 960, width, 320), 11, true, kCentre);
    else
        header.objects << fieldObject(titleField, QRectF(0, 960, width, 320), 11, true, kCentre);
    double x = 0;
    const double headTop = 1340;
    header.objects << boxObject(QRectF(0, headTop, width, 300), 15);
    header.objects.last().fill = QColor(0xe8, 0xe8, 0xe8);
    for (const ListColumn& c : columns) {
        const double w = c.width * stretch;
        header.objects << textObject(c.caption, cellRect(x, headTop, w, 300, c.align), 8, true, c.align);
        x += w;
    }
    header.height = headTop + 300;
    layout.sections << header;

    Section detail;
    detail.name = QStringLiteral("D");
    detail.kind = SectionKind::Detail;
    detail.height = 270;
    x = 0;
    for (const ListColumn& c : columns) {
        const double w = c.width * stretch;
        detail.objects << fieldObject(c.field, cellRect(x, 0, w, 270, c.align), 8, false, c.align, c.format);
        x += w;
    }
    detail.objects << lineObject(0, 270, width, 270, 5);
    detail.objects.last().color = QColor(0xa0, 0xa0, 0xa0);
    layout.sections << detail;

    if (!footerText.isEmpty()) {
        Section end;
        end.name = QStringLiteral("RF");
        end.kind = SectionKind::ReportFooter;
        end.height = 400;
        end.objects << lineObject(0, 40, width, 40, 20);
        end.objects << textObject(footerText, QRectF(0, 80, width, 300), 9, true, kRight);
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
    const QString t = QStringLiteral("T%1");
    if (name == QLatin1String("crtBookReceiptRegister"))   // the issue register's rows
        return listLayout(name, {}, QStringLiteral("T16"),
                          {{QStringLiteral("Date"), t.arg(1), 1000}, {QStringLiteral("Sr No."), t.arg(2), 650, kRight},
                           {QStringLiteral("Card No."), t.arg(3), 850, kRight}, {QStringLiteral("Acc No."), t.arg(4), 800},
                           {QStringLiteral("Name"), t.arg(5), 1700}, {QStringLiteral("Roll No."), t.arg(6), 800},
                           {QStringLiteral("Title"), t.arg(7), 2300}, {QStringLiteral("Author"), t.arg(8), 1500},
                           {QStringLiteral("Subject"), t.arg(9), 1100}, {QStringLiteral("Publisher"), t.arg(10), 1200},
                           {QStringLiteral("Edition"), t.arg(11), 700}, {QStringLiteral("Year"), t.arg(12), 550},
                           {QStringLiteral("To be recd."), t.arg(13), 1000}});
    if (name == QLatin1String("crtBookIssueRegister"))   // the receipt register's rows
        return listLayout(name, {}, QStringLiteral("T16"),
                          {{QStringLiteral("Date"), t.arg(1), 1000}, {QStringLiteral("Sr No."), t.arg(2), 650, kRight},
                           {QStringLiteral("Card No."), t.arg(3), 850, kRight}, {QStringLiteral("Acc No."), t.arg(4), 800},
                           {QStringLiteral("Name"), t.arg(5), 1600}, {QStringLiteral("Roll No."), t.arg(6), 750},
                           {QStringLiteral("Title"), t.arg(7), 2100}, {QStringLiteral("Author"), t.arg(8), 1400},
                           {QStringLiteral("Subject"), t.arg(9), 1000}, {QStringLiteral("Publisher"), t.arg(10), 1100},
                           {QStringLiteral("Edition"), t.arg(11), 650}, {QStringLiteral("Days Delayed"), t.arg(12), 750, kRight},
                           {QStringLiteral("Total Fine"), t.arg(13), 750, kRight}, {QStringLiteral("Rec. No."), t.arg(14), 700}});
    if (name == QLatin1String("crtFeesRegister")) {   // the member ledger
        Layout layout = listLayout(name, QStringLiteral("MEMBER LEDGER"), {},
                          {{QStringLiteral("Sr No."), QStringLiteral("N1"), 600, kRight, QStringLiteral("0")},
                           {QStringLiteral("Author"), t.arg(1), 1600}, {QStringLiteral("Title"), t.arg(2), 2600},
                           {QStringLiteral("Acc. No."), t.arg(3), 900}, {QStringLiteral("Cost"), QStringLiteral("N2"), 800, kRight, QStringLiteral("0.00")},
                           {QStringLiteral("Issue Dt."), t.arg(4), 1000}, {QStringLiteral("Ret. Dt."), t.arg(5), 1000},
                           {QStringLiteral("Days Del."), t.arg(6), 700, kRight}, {QStringLiteral("Fine"), t.arg(7), 700, kRight},
                           {QStringLiteral("Rec. No."), t.arg(8), 800}, {QStringLiteral("Remarks"), t.arg(9), 1500}});
        // The member line sits under the title on every page.
        Section& header = layout.sections[0];
        for (ReportObject& o : header.objects)
            if (o.rect.top() >= 1340)
                o.rect.translate(0, 300);
        header.objects << fieldObject(QStringLiteral("T16"), QRectF(0, 1300, layout.bodyWidth(), 300), 9, false, kCentre);
        header.height += 300;
        return layout;
    }
    if (name == QLatin1String("crtBooksList"))
        return listLayout(name, QStringLiteral("BOOKS LIST"), {},
                          {{QStringLiteral("S.No."), QStringLiteral("N1"), 550, kRight, QStringLiteral("0")},
                           {QStringLiteral("Acc. No."), t.arg(1), 800}, {QStringLiteral("Title"), t.arg(2), 2600},
                           {QStringLiteral("Author"), t.arg(3), 1600}, {QStringLiteral("Subject"), t.arg(4), 1100},
                           {QStringLiteral("Publisher"), t.arg(5), 1300}, {QStringLiteral("Edition"), t.arg(6), 650},
                           {QStringLiteral("Year"), t.arg(7), 550}, {QStringLiteral("Pages"), t.arg(8), 550, kRight},
                           {QStringLiteral("Class"), t.arg(15), 800}, {QStringLiteral("Call No."), t.arg(27), 800},
                           {QStringLiteral("Barcode"), t.arg(21), 900}, {QStringLiteral("Cost"), t.arg(13), 700, kRight}},
                          QStringLiteral("No. of Books : {=T25}      Total Cost of Books : {=T26}"));
    return {};
}

}
