#include "printing/CardPrints.h"

#include "core/Databases.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "core/RecordHandOff.h"
#include "platform/db/Recordset.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/SafePath.h"
#include "platform/system/WriteFailure.h"
#include "printing/Barcode39.h"
#include "printing/PrintTableWriter.h"
#include "printing/ReportNumbers.h"

#include <QDir>
#include <QSaveFile>

namespace printing {
namespace {

QString emptyText() { return QString(QLatin1String("")); }

QString cardText(const db::Recordset& card, const QString& column) {
    const QVariant value = card.field(column);
    if (value.isNull())
        return emptyText();
    if (value.typeId() == QMetaType::Double)
        return core::plainNumber(value.toDouble());
    return value.toString();
}

// "Valid Upto" as the card prints it; no date (Null, unreadable, or the old
// engine's zero date) prints nothing.
QVariant validity(const QVariant& stored) {
    const QDate date = core::dateFromIso(stored);
    if (!date.isValid() || date == QDate(1899, 12, 30))
        return {};
    return core::displayDate(date);
}

}  // namespace

QString saveBarcodePicture(const QString& code, int height) {
    const QString folder = sys::programFile(QStringLiteral("Bar"));
    if (!QDir().mkpath(folder))
        throw AppError(76, QStringLiteral("Path not found: %1").arg(folder));
    const QString name = sys::safeFileName(code + QStringLiteral(".jpg"));
    const QString path = sys::pathInside(folder, name);
    if (path.isEmpty())
        throw AppError(52, QStringLiteral("Bad file name or number"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(std::max(8, height / 7));
    const Barcode39 drawn = DrawBarcode39(code, height, font);
    if (drawn.image.isNull())
        throw AppError(94, QStringLiteral("Invalid use of Null"));
    // A bitmap whatever the name says: the reports read pictures by content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(path));
    if (!drawn.image.save(&file, "BMP") || !file.commit())
        throw sys::writeFailure(file, path);
    return name;
}

int writeCardRows(const QList<qint64>& cardIds, bool closingRow) {
    PrintTableWriter writer(PrintCopy::B);
    int written = 0;
    for (const qint64 cardId : cardIds) {
        const db::Recordset card(core::mainDb(), QStringLiteral("Select * From Card Where CardID = ?"), {cardId});
        if (card.isEmpty())
            continue;
        if (card.isNull(QStringLiteral("CardNo")))
            throw AppError(94, QStringLiteral("The card of %1 (Roll No. %2) has no Card No., so its barcode cannot be printed.")
                                   .arg(card.text(QStringLiteral("Name")), card.text(QStringLiteral("RollNo"))));
        const QString cardNo = cardText(card, QStringLiteral("CardNo"));
        const QString picture = saveBarcodePicture(cardNo, CardBarcodeHeight);
        PrintRow& row = writer.addRow();
        row.set(QStringLiteral("T1"), cardNo);
        const QStringList columns = {QStringLiteral("GroupName"), QStringLiteral("RollNo"), QStringLiteral("Name"),
                                     QStringLiteral("OT11"), QStringLiteral("OT12"), QStringLiteral("OT13"),
                                     QStringLiteral("OT14"), QStringLiteral("OT15"), QStringLiteral("Contact1"),
                                     QStringLiteral("Contact2"), QStringLiteral("Remarks"), QStringLiteral("SessionName")};
        for (int i = 0; i < columns.size(); ++i)
            row.set(QStringLiteral("T%1").arg(i + 2), cardText(card, columns[i]));
        row.set(QStringLiteral("T14"), picture);
        row.set(QStringLiteral("T15"), validity(card.field(QStringLiteral("OD1"))));
        ++written;
    }
    if (written > 0 && closingRow) {
        PrintRow& blank = writer.addRow().emptyHeader();
        for (int i = 1; i <= 15; ++i)
            blank.set(QStringLiteral("T%1").arg(i), emptyText());
    }
    writer.write();
    return written;
}

void PrintIdentityCards(const QList<qint64>& cardIds) {
    core::reportedStep([&] {
        if (writeCardRows(cardIds, true) == 0)
            return;
        sys::delay(2500);
        core::ShowReportViewer(IdentityCardReport);
    });
}

void PrintCardList(const QList<qint64>& cardIds) {
    core::reportedStep([&] {
        if (writeCardRows(cardIds, false) == 0)
            return;
        RunReportFile(QStringLiteral("Library Cards List.rpt"));
    });
}

}
