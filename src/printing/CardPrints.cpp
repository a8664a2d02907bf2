#include "printing/CardPrints.h"

#include "core/Databases.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "core/RecordHandOff.h"
#include "platform/report/LayoutFile.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/AppError.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/SafePath.h"
#include "platform/system/WriteFailure.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WorkProgress.h"
#include "printing/Barcode39.h"
#include "printing/ListPrint.h"
#include "printing/PrintTableWriter.h"
#include "printing/ReportNumbers.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>


namespace printing {
namespace {

QString emptyText() { return QString(QLatin1String("")); }

QString cardText(const QSqlRecord& card, int column) {
    const QVariant value = card.value(column);
    if (value.isNull())
        return emptyText();
    if (value.typeId() == QMetaType::Double)
        return core::plainNumber(value.toDouble());
    return value.toString();
}

// "Valid Upto" as the card prints it; no date (Null, unreadable, or the old
// engine's zero date) prints nothing.
QVariant validity(const QVariant& stored) {
    const QDate date = values::dateFromStored(stored);
    if (!date.isValid() || date == QDate(1899, 12, 30))
        return {};
    return core::displayDate(date);
}

// Cards are read a few hundred to a statement rather than one a card.
constexpr qsizetype CardsAStatement = 500;

// `select` (ending in "Where ...") over the cards of `ids`, at most CardsAStatement of them.
QSqlQuery cardsIn(const QString& select, const QList<qint64>& ids) {
    QVariantList keys;
    for (const qint64 id : ids)
        keys << id;
    const QString marks = QStringList(QList<QString>(ids.size(), QStringLiteral("?"))).join(QLatin1Char(','));
    return core::mainDb().query(select + QStringLiteral(" CardID In (%1)").arg(marks), keys);
}

// The cards of `ids` by key.
QHash<qint64, QSqlRecord> readCards(const QList<qint64>& ids) {
    QHash<qint64, QSqlRecord> cards;
    for (qsizetype from = 0; from < ids.size(); from += CardsAStatement) {
        QSqlQuery q = cardsIn(QStringLiteral("Select * From Card Where"), ids.mid(from, CardsAStatement));
        while (q.next()) {
            const QSqlRecord card = q.record();
            cards.insert(card.value(QStringLiteral("CardID")).toLongLong(), card);
        }
    }
    return cards;
}

}  // namespace

QFont barcodeFont(int height) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(std::max(8, height / 7));
    return font;
}

namespace {

// The barcode pictures this program drew, by file: the code and height drawn
// and the picture itself (its cache key), so that a picture still in the file
// as drawn is neither drawn nor read again.
struct DrawnBarcode {
    QString code;
    int height = 0;
    qint64 picture = 0;
};

QHash<QString, DrawnBarcode>& drawnBarcodes() {
    static QHash<QString, DrawnBarcode> drawn;
    return drawn;
}

// Whether the file at `path` holds `bytes` and nothing else.
bool fileHolds(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
}

// Whether `picture`, loaded from `path`, is the drawing of `code` this program left there.
bool drawnHere(const QString& path, const QString& code, const QImage& picture) {
    const auto found = drawnBarcodes().constFind(path);
    return found != drawnBarcodes().constEnd() && found->code == code && found->height == picture.height() &&
           found->picture == picture.cacheKey();
}

}  // namespace

void putBarcodePicture(report::PictureSet& pictures, const QString& pictureName, const QString& fileName,
                       const QString& code) {
    pictures.drawings.remove(pictureName);
    const QString path = sys::pathInside(sys::programFile(QStringLiteral("Bar")), fileName);
    const QImage picture = report::loadPicture(path);
    if (picture.isNull())
        return;
    pictures.insert(pictureName, picture);
    const int height = picture.height();
    const QFont font = barcodeFont(height);
    // Scaled to paper its pixels blur, its digits most; drawn again, it is only sharper.
    if (drawnHere(path, code, picture) || DrawBarcode39(code, height, font).image == picture)
        pictures.drawings.insert(pictureName, [code, height, font](QPainter& painter, const QRectF& place) {
            paintBarcode39(painter, place, code, height, font);
        });
}

QString saveBarcodePicture(const QString& code, int height) {
    const QString folder = sys::programFile(QStringLiteral("Bar"));
    const QString name = sys::safeFileName(code + QStringLiteral(".jpg"));
    const QString path = sys::pathInside(folder, name);
    if (path.isEmpty())
        throw AppError(52, QStringLiteral("Bad file name or number"));
    // A reprint would draw the same picture again: a file that still holds it is left as it is.
    if (const QImage known = report::knownPicture(path); !known.isNull() && drawnHere(path, code, known) &&
                                                          known.height() == height)
        return name;
    if (!sys::makeSharedFolder(folder))
        throw AppError(76, QStringLiteral("Path not found: %1").arg(folder));
    const Barcode39 drawn = DrawBarcode39(code, height, barcodeFont(height));
    if (drawn.image.isNull())
        throw AppError(94, QStringLiteral("Invalid use of Null"));
    // A bitmap whatever the name says: the reports read pictures by content.
    const QByteArray bitmap = windowsBitmap(drawn.image);
    // A file that holds these bytes already (an earlier day's print of the
    // card) is left as it is: replacing a file costs the disk far more than
    // reading it.
    // Otherwise a desk reading it meanwhile finds the old picture or the new
    // one whole; but a picture drawn again at every print does not wait for
    // the disk to confirm it, as a database must: under a busy disk that wait
    // took far longer than the drawing, once a label.
    if (!fileHolds(path, bitmap))
        sys::replaceFile(path, QByteArrayView(bitmap), sys::Durable::No);
    // The preview then takes the picture from memory, and knows it for this code's.
    report::rememberPicture(path, drawn.image);
    drawnBarcodes().insert(path, {code, height, drawn.image.cacheKey()});
    return name;
}

namespace {

AppError noCardNumber(const QVariant& name, const QVariant& rollNo) {
    return AppError(94, QStringLiteral("The card of %1 (Roll No. %2) has no Card No., so its barcode cannot be printed.")
                            .arg(name.toString(), rollNo.toString()));
}

// The print rows of the cards of `ids`, in that order, each with its barcode
// drawn; a card that no longer exists is passed over. Read a few hundred
// cards at a time, so a list of every card holds a few hundred.
class CardRows {
public:
    explicit CardRows(QList<qint64> ids) : ids_(std::move(ids)) {}

    // The next cards, up to `count` of them; false once none is left.
    bool read(int count, const std::function<void(const PrintRow&)>& take) {
        ui::WorkProgress progress;   // the print's own, while it has one
        for (int given = 0; given < count && next_ < ids_.size();) {
            if (next_ == readTo_) {
                cards_ = readCards(ids_.mid(next_, CardsAStatement));
                readTo_ = std::min(ids_.size(), next_ + CardsAStatement);
            }
            const auto card = cards_.constFind(ids_[next_++]);
            progress.step(next_);
            if (card == cards_.constEnd())
                continue;
            take(rowOf(*card));
            ++given;
            ++written_;
        }
        return next_ < ids_.size();
    }
    int written() const { return written_; }

private:
    PrintRow rowOf(const QSqlRecord& card) {
        if (card.isNull(QStringLiteral("CardNo")))
            throw noCardNumber(card.value(QStringLiteral("Name")), card.value(QStringLiteral("RollNo")));
        const QString cardNo = cardText(card, card.indexOf(QStringLiteral("CardNo")));
        const QString picture = saveBarcodePicture(cardNo, CardBarcodeHeight);
        PrintRow row;
        row.set(QStringLiteral("T1"), cardNo);
        static const QStringList columns = {QStringLiteral("GroupName"), QStringLiteral("RollNo"), QStringLiteral("Name"),
                                            QStringLiteral("OT11"), QStringLiteral("OT12"), QStringLiteral("OT13"),
                                            QStringLiteral("OT14"), QStringLiteral("OT15"), QStringLiteral("Contact1"),
                                            QStringLiteral("Contact2"), QStringLiteral("Remarks"), QStringLiteral("SessionName")};
        static const QStringList targets = [] {
            QStringList t;
            for (int i = 0; i < columns.size(); ++i)
                t << QStringLiteral("T%1").arg(i + 2);
            return t;
        }();
        // Every card read has the same fields: their places are looked up once.
        if (places_.isEmpty())
            for (const QString& column : columns)
                places_ << card.indexOf(column);
        for (int i = 0; i < columns.size(); ++i)
            row.set(targets[i], cardText(card, places_[i]));
        row.set(QStringLiteral("T14"), picture);
        row.set(QStringLiteral("T15"), validity(card.value(QStringLiteral("OD1"))));
        return row;
    }

    QList<qint64> ids_;
    qsizetype next_ = 0;
    qsizetype readTo_ = 0;   // the cards of ids_ before it have been read
    QHash<qint64, QSqlRecord> cards_;   // those of the last statement
    QList<int> places_;
    int written_ = 0;
};

// The first card of `ids` (in their order) that has no Card No. refuses the
// whole print before any of it shows.
void checkCardNumbers(const QList<qint64>& ids) {
    for (qsizetype from = 0; from < ids.size(); from += CardsAStatement) {
        const QList<qint64> part = ids.mid(from, CardsAStatement);
        QSqlQuery q = cardsIn(QStringLiteral("Select CardID, Name, RollNo From Card Where CardNo Is Null And"), part);
        QHash<qint64, std::pair<QVariant, QVariant>> missing;
        while (q.next())
            missing.insert(q.value(0).toLongLong(), {q.value(1), q.value(2)});
        for (const qint64 id : part)
            if (const auto found = missing.constFind(id); found != missing.constEnd())
                throw noCardNumber(found->first, found->second);
    }
}

}  // namespace

int writeCardRows(const QList<qint64>& cardIds, bool closingRow) {
    PrintTableWriter writer(PrintCopy::B);
    ui::WorkProgress progress;
    progress.stage(QStringLiteral("Drawing the barcodes"), cardIds.size());
    CardRows cards(cardIds);
    while (cards.read(256, [&](const PrintRow& row) { writer.addRow() = row; })) {
    }
    if (cards.written() > 0 && closingRow) {
        PrintRow& blank = writer.addRow().emptyHeader();
        for (int i = 1; i <= 15; ++i)
            blank.set(QStringLiteral("T%1").arg(i), emptyText());
    }
    writer.write();
    return cards.written();
}

void PrintIdentityCards(const QList<qint64>& cardIds) {
    // Drawing the cards' barcodes and the pause before the viewer pass a second:
    // one progress window shows the whole print, as for the lists' prints.
    ui::WaitCursor wait;
    core::reportedStep([&] {
        ui::WorkProgress progress;
        if (writeCardRows(cardIds, true) == 0)
            return;
        pauseBeforePreview(2500);
        core::ShowReportViewer(IdentityCardReport);
    });
}

void prepareCardPrints() {
    // Nothing to say here: a print says what is wrong with its own file.
    // Each at the zoom its viewer opens at (frmCRViewer's, ReportFileWindow's).
    const double pixelsPerTwip = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 1440 : 96.0 / 1440;
    const std::pair<QString, double> files[] = {{QStringLiteral("IdentityCard.rpt"), 1.15},
                                                {QStringLiteral("Library Cards List.rpt"), 1.0}};
    for (const auto& [file, zoom] : files) {
        try {
            report::prepareFonts(report::readLayoutFile(sys::shippedFile(file), printingColumns()), pixelsPerTwip * zoom);
        } catch (...) {
        }
    }
    try {
        DrawBarcode39(QStringLiteral("0"), CardBarcodeHeight, barcodeFont(CardBarcodeHeight));
    } catch (...) {
    }
}

void PrintCardList(const QList<qint64>& cardIds) {
    ui::WaitCursor wait;
    core::reportedStep([&] {
        ui::WorkProgress progress;
        checkCardNumbers(cardIds);
        // A long list shows its first page while the rest of its barcodes are drawn.
        constexpr int AtOnce = report::ReportPreview::AtOnceRows;
        progress.stage(QStringLiteral("Drawing the barcodes"), std::min<qsizetype>(cardIds.size(), AtOnce + 1));
        auto cards = std::make_shared<CardRows>(cardIds);
        PrintRows read = [cards](int count, const std::function<void(const PrintRow&)>& take) { return cards->read(count, take); };
        PrintTableWriter(PrintCopy::B, std::move(read), cardIds.size()).writeAsRead(AtOnce, [&cards] {
            // Nothing shows when no card was written.
            if (cards->written() > 0)
                RunReportFile(QStringLiteral("Library Cards List.rpt"));
        });
    });
}

}
