#include "ListFixture.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScreenRegistry.h"
#include "registers/RegistersScreens.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMdiArea>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeView>

void ListScreenTest::SetUp() {
    ProgramFolderTest::SetUp();
    core::CurrentSessionID = Session;
    core::CurrentSessionName = QStringLiteral("2026-27");
    area = new QMdiArea;
    area->resize(1400, 900);
    area->show();
    ui::setMdiArea(area);
    registers::registerScreens();
    // name and what are captured by value, so each registration keeps its own pair after standIn
    // returns.
    auto standIn = [this](const QString& name, std::function<QString()> what) {
        ui::registerScreen(name, [this, name, what] {
            opened << name + QLatin1Char(':') + what();
            return new QWidget;
        }, ui::Instance::NewEachTime);
    };
    auto voucherId = [] {
        return core::ModifyVoucherRecordset ? core::ModifyVoucherRecordset->text(QStringLiteral("VoucherID")) : QString();
    };
    standIn(QStringLiteral("frmBookIssue"), voucherId);
    standIn(QStringLiteral("frmBookReceipt"), voucherId);
    standIn(QStringLiteral("frmBook"), [] { return QString::number(core::ModifyRecordID); });
    standIn(QStringLiteral("frmCRViewer"), [] { return QString::number(core::ReportNo); });
}

qint64 ListScreenTest::addVoucher(qint64 id, const QString& kind, const QDate& date, qint64 srNo,
                                  const QVariantMap& values) {
    // Defaults derive from id: id 12 gives CardNo 112, AccessionNo "A12" and Name "Name 12".
    // VoucherID is the id passed in, which is why the id itself is returned rather than an
    // inserted row id.
    QVariantMap row = {{"VoucherID", id}, {"TransactionType", kind}, {"Date", date.toString(Qt::ISODate)},
                       {"SrNo", srNo}, {"SessionID", Session}, {"CardID", 1}, {"CardNo", 100 + id},
                       {"AccessionNo", QStringLiteral("A%1").arg(id)}, {"Name", QStringLiteral("Name %1").arg(id)},
                       {"RollNo", QStringLiteral("R%1").arg(id)}, {"Title", QStringLiteral("Title %1").arg(id)},
                       {"Author", "An Author"}, {"Subject", "Science"}, {"Publisher", "Lake Press"},
                       {"Edition", "2nd"}, {"Year", "2020"}, {"ON1", 14}, {"BookID", 0}};
    // Caller values replace defaults of the same key, and new keys add columns to the insert.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    QStringList names, marks;
    // QVariantMap iterates in sorted key order, the same order row.values() returns, so each
    // quoted name lines up with its bound value.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // Quoting keeps names such as Date, Year and Class read as column names.
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    core::mainDb().execute(QStringLiteral("INSERT INTO Voucher (%1) VALUES (%2)")
                               .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           row.values());
    return id;
}

namespace {
qint64 insert(const QString& table, const QVariantMap& row) {
    QStringList names, marks;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    core::mainDb().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           row.values());
    // Returns the new row's generated id, which addBook, addCard and addGroup hand back to the
    // test.
    return core::mainDb().lastInsertId();
}
}

qint64 ListScreenTest::addBook(const QVariantMap& values) {
    QVariantMap row = {{"AccessionNo", "1"}, {"Title", "A Title"}, {"Author", "An Author"}, {"Subject", "Science"},
                       {"Publisher", "Lake Press"}, {"Edition", "1st"}, {"Year", "2020"}, {"Pages", "100"},
                       {"Vol", "1"}, {"Source", "Gift"}, {"BillNo", "B1"}, {"Date", "01-01-2020"}, {"Cost", 10.0},
                       {"BookNo", "BN"}, {"Class", "X"}, {"WithdrawlNo", ""}, {"Remarks", ""}, {"OT11", "Shelf"},
                       {"Status", "Available"}, {"SessionID", Session}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    return insert(QStringLiteral("Book"), row);
}

qint64 ListScreenTest::addCard(const QVariantMap& values) {
    QVariantMap row = {{"CardNo", 1}, {"Name", "A Member"}, {"GroupName", "X-A"}, {"RollNo", "1"},
                       {"OT11", "A Father"}, {"OT12", "Street 1"}, {"OT13", "Lakeside"}, {"SessionID", Session}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    return insert(QStringLiteral("Card"), row);
}

qint64 ListScreenTest::addGroup(const QString& name, int maxDays) {
    // MaxBooks and FinePerDay are fixed; only the name and the day limit vary.
    return insert(QStringLiteral("Group1"), {{"GroupName", name}, {"MaxDays", maxDays}, {"MaxBooks", 2}, {"FinePerDay", 1}});
}

QWidget* ListScreenTest::open(const QString& name) {
    QWidget* w = ui::showScreen(name);
    settle();
    return w;
}

QWidget* ListScreenTest::openNew(const QString& name) {
    QWidget* w = ui::showNewScreen(name);
    settle();
    return w;
}

// processEvents runs queued work, but objects marked with deleteLater are only removed by the
// explicit DeferredDelete pass. That way, closed screens are gone before the test looks.
void ListScreenTest::settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTreeView* ListScreenTest::list(QWidget* screen, const QString& name) { return mustFind<QTreeView>(screen, name); }

QStringList ListScreenTest::column(QWidget* screen, int c, const QString& name) {
    QAbstractItemModel* m = list(screen, name)->model();
    QStringList out;
    // An empty model yields an empty list.
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

QStringList ListScreenTest::rowTexts(QWidget* screen, int r, const QString& name) {
    QAbstractItemModel* m = list(screen, name)->model();
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->index(r, c).data().toString();
    return out;
}

QList<QVariantMap> ListScreenTest::printed(const QString& database) {
    // Any name other than "main" reads the company list database.
    db::Database& db = database == QLatin1String("main") ? core::mainDb() : core::companyListDb();
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid"));
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord rec = q.record();
        // Null columns are left out. For example, a row that sets only T1 and T16 becomes a
        // two-key map, so comparisons ignore unset columns.
        for (int i = 0; i < rec.count(); ++i)
            if (!q.value(i).isNull())
                row.insert(rec.fieldName(i), q.value(i));
        rows << row;
    }
    return rows;
}
