#pragma once

#include "platform/report/ReportLayout.h"

#include <QList>
#include <QString>

namespace printing {

// One column of a printed list.
struct ListColumn {
    ListColumn(QString caption_, QString field_, double width_,
               Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter, QString format_ = {})
        : caption(std::move(caption_)), field(std::move(field_)), width(width_), align(align_), format(std::move(format_)) {}
    QString caption;
    QString field;       // print table column
    double width;        // twips
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QString format;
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
