#pragma once

#include "platform/report/ReportLayout.h"

#include <QList>
#include <QString>

namespace printing {

// The widest value a column of each kind can hold, by which a column that must
// keep its value on one line is sized.
namespace widest {
inline const QString Date = QStringLiteral("00-00-0000");       // dd-MM-yyyy
inline const QString Long = QStringLiteral("-2147483648");      // a 32-bit whole number
inline const QString Amount = QStringLiteral("-99999999.99");   // money as the lists show it
inline const QString Barcode = QStringLiteral("0000000000000000");
}

// One column of a printed list. Without `widest` it is a text column: it
// shares the page's width with the other text columns and its values wrap
// onto further lines. With it the column keeps one line and is as wide as
// that value (or its caption) needs.
struct ListColumn {
    ListColumn(QString caption_, QString field_, double width_, Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter,
               QString format_ = {}, QString widest_ = {})
        : caption(std::move(caption_)), field(std::move(field_)), width(width_), align(align_),
          format(std::move(format_)), widest(std::move(widest_)) {}
    QString caption;
    QString field;       // print table column
    double width;        // twips: a text column's share of the width
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QString format;
    QString widest;
};

// A list report in the library's style: the library header (c1, address,
// contact), a title line from `titleField` (or `title` when none), column
// headings, ruled rows and page numbers. Landscape when the columns need it.
report::Layout listLayout(const QString& name, const QString& title, const QString& titleField,
                          const QList<ListColumn>& columns, const QString& footerText = {});

// The four layouts of the report viewer: crtBookIssueRegister,
// crtBookReceiptRegister, crtFeesRegister, crtBooksList. Empty for another name.
report::Layout builtInLayout(const QString& name);

}
