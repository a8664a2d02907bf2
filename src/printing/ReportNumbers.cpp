/*
 * Maps a ReportNo to the place its rows come from and the layout that shows them. The list is
 * built on the first call and searched in order. The returned pointer points into that static
 * list, so it stays valid for the rest of the run. Built-in entries leave file empty, and file
 * entries leave builtIn empty.
 */
#include "printing/ReportNumbers.h"

#include <QList>

namespace printing {

const ReportNumber* reportNumber(int number) {
    // The receipt register prints as 11 and the issue register as 12: the
    // layout names cross, the rows decide.
    static const QList<ReportNumber> numbers = {
        {11, ReportData::CopyA, QStringLiteral("crtBookIssueRegister"), {}},
        {12, ReportData::CopyA, QStringLiteral("crtBookReceiptRegister"), {}},
        {26, ReportData::CopyA, QStringLiteral("crtFeesRegister"), {}},
        {29, ReportData::CopyA, QStringLiteral("crtBooksList"), {}},
        {IdentityCardReport, ReportData::CopyB, {}, QStringLiteral("IdentityCard.rpt")},
        {IssueSlipReport, ReportData::CopyB, {}, QStringLiteral("IssueSlip.rpt")},
        {StickerCatalogueReport, ReportData::Cake, {}, QStringLiteral("Report/Catalogue.rpt")},
        {2002, ReportData::Cake, {}, QStringLiteral("Report/Catalogue2.rpt")},
        {2003, ReportData::Cake, {}, QStringLiteral("Report/Catalogue3.rpt")},
    };
    // A linear search: 2002 returns the Cake entry for Report/Catalogue2.rpt, and 5 matches
    // nothing and gives nullptr.
    for (const ReportNumber& n : numbers)
        if (n.number == number)
            return &n;
    return nullptr;
}

}
