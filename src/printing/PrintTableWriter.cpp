#include "printing/PrintTableWriter.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/system/AppError.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WorkProgress.h"
#include "printing/PrintHandOff.h"
#include "printing/ReportFileWindow.h"
#include "platform/system/Stillness.h"
#include "platform/ui/ErrorTrap.h"

#include <QSet>
#include <QApplication>
#include <QSqlRecord>
#include <QTimer>

#include <cmath>
#include <exception>
#include <optional>

namespace printing {
namespace {

const QStringList& headerColumns() {
    static const QStringList columns = {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"),
                                        QStringLiteral("c4"), QStringLiteral("c5"), QStringLiteral("c6"),
                                        QStringLiteral("c7"), QStringLiteral("C8"), QStringLiteral("C9")};
    return columns;
}
const QStringList& companyColumns() {
    static const QStringList columns = {QStringLiteral("CompanyName"), QStringLiteral("Address"),
                                        QStringLiteral("Address2"), QStringLiteral("City"),
                                        QStringLiteral("Phone"), QStringLiteral("Mobile"),
                                        QStringLiteral("Email"), QStringLiteral("TINNO"),
                                        QStringLiteral("CSTNo")};
    return columns;
}

// The writer's own columns, by lower-cased name, in their table spelling.
const QHash<QString, QString>& ownColumns() {
    static const QHash<QString, QString> columns = [] {
        QHash<QString, QString> c;
        for (int i = 1; i <= 41; ++i)
            c.insert(QStringLiteral("t%1").arg(i), QStringLiteral("T%1").arg(i));
        for (int i = 1; i <= 4; ++i)
            c.insert(QStringLiteral("n%1").arg(i), QStringLiteral("N%1").arg(i));
        c.insert(QStringLiteral("fromdate"), QStringLiteral("FromDate"));
        c.insert(QStringLiteral("todate"), QStringLiteral("ToDate"));
        return c;
    }();
    return columns;
}

QVariantList companyHeader() {
    const QSqlRecord fields = [] {
        QSqlQuery query = core::mainDb().query(QStringLiteral("Select * From Company"));
        if (!query.next())
            throw err::noCurrentRecord();
        return query.record();
    }();
    QVariantList header;
    for (const QString& column : companyColumns()) {
        const int i = fields.indexOf(column);
        header << (i >= 0 ? fields.value(i) : QVariant());
    }
    return header;
}

db::Database& copyDatabase(PrintCopy copy) {
    if (copy == PrintCopy::A)
        return core::mainDb();
    core::OpenCompanyList();
    return core::companyListDb();
}

}  // namespace

const QStringList& printingColumns() {
    static const QStringList columns = [] {
        QStringList c;
        for (int i = 1; i <= 41; ++i)
            c << QStringLiteral("T%1").arg(i);
        for (int i = 1; i <= 4; ++i)
            c << QStringLiteral("N%1").arg(i);
        c << headerColumns() << QStringLiteral("FromDate") << QStringLiteral("ToDate");
        return c;
    }();
    return columns;
}

PrintRow& PrintRow::set(const QString& column, const QVariant& value) {
    // Most names come spelled as the table spells them: those are taken as
    // they are, without a lower-cased copy of each (a print sets thousands).
    static const QSet<QString> spelled = [] {
        const QList<QString> names = ownColumns().values();
        return QSet<QString>(names.begin(), names.end());
    }();
    if (spelled.contains(column)) {
        values_.insert(column, value);
        return *this;
    }
    const auto it = ownColumns().constFind(column.toLower());
    if (it == ownColumns().constEnd())
        throw AppError(err::ItemNotFound, QStringLiteral("Item not found in this collection."));
    values_.insert(*it, value);
    return *this;
}

PrintRow& PrintRow::emptyHeader() {
    blank_ = true;
    return *this;
}

PrintRow& PrintTableWriter::addRow() {
    rows_.append(PrintRow{});
    return rows_.last();
}

namespace {

bool isWhole(const QVariant& value) {
    switch (value.typeId()) {
    // Not an unsigned 64-bit number: past 2^63 it is no qint64.
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// What the table gives back for a value (as bound) in a column: Null (as the
// driver reads it) for none; text as it went into a text column (T1-T41, the
// header's c1-C9), a whole number there as its digits; a number in a number
// column (N1-N4) as a real. Nothing when the table would store the value
// otherwise or another way (the dates' columns take text as numbers where
// they can): such a print is read back.
std::optional<QVariant> asStored(const QString& column, const QVariant& value) {
    const bool isNull = !value.isValid() || value.isNull() ||
                        (value.typeId() == QMetaType::QString && value.toString().isNull());
    if (isNull)
        return QVariant(QMetaType::fromType<QString>());
    const QChar first = column.at(0).toLower();
    if (first == QLatin1Char('n')) {
        // A real holds every whole number below 2^53 exactly.
        constexpr qint64 Exact = qint64(1) << 53;
        if (value.typeId() == QMetaType::Double && std::isfinite(value.toDouble()))
            return QVariant(value.toDouble());
        if (isWhole(value) && value.toLongLong() > -Exact && value.toLongLong() < Exact)
            return QVariant(double(value.toLongLong()));
        return std::nullopt;
    }
    if (first != QLatin1Char('t') && first != QLatin1Char('c'))
        return std::nullopt;
    if (column.compare(QLatin1String("ToDate"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (isWhole(value))
        return QVariant(QString::number(value.toLongLong()));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (!text.isValidUtf16())   // stored as UTF-8, a broken pair would come back changed
        return std::nullopt;
    return QVariant(text);
}

// A print's rows as the table takes them: the columns a row names (the
// library header's last) and their values as bound, and the row in the
// table's columns as the table gives it back.
class RowShape {
public:
    RowShape(QStringList tableColumns, QVariantList header)
        : tableColumns_(std::move(tableColumns)), header_(std::move(header)),
          shown_(tableColumns_.size(), QVariant(QMetaType::fromType<QString>())) {
        for (int i = 0; i < tableColumns_.size(); ++i)
            place_.insert(tableColumns_[i].toLower(), i);
    }

    const QStringList& tableColumns() const { return tableColumns_; }
    const QStringList& columns() const { return columns_; }
    const QVariantList& values() const { return values_; }

    // Takes `row`; true when its columns differ from the row before (rows of
    // one print share theirs, so a statement is made once).
    bool take(const PrintRow& row) {
        columns_.clear();
        values_.clear();
        for (auto it = row.values().begin(); it != row.values().end(); ++it) {
            columns_ << it.key();
            values_ << db::toSqlValue(it.value());
        }
        for (int i = 0; i < headerColumns().size(); ++i) {
            columns_ << headerColumns()[i];
            values_ << (row.isBlank() ? QVariant(QString(QLatin1String(""))) : header_[i]);
        }
        if (columns_ == lastColumns_)
            return false;
        lastColumns_ = columns_;
        places_.clear();
        for (const QString& column : columns_)
            places_ << place_.value(column.toLower(), -1);
        return true;
    }

    // "INSERT INTO <table> (the row's columns) VALUES (?, ...)"
    QString insertInto(const QString& table, const QString& more = {}) const {
        const QString marks = QStringList(QList<QString>(columns_.size(), QStringLiteral("?"))).join(QLatin1Char(','));
        return QStringLiteral("INSERT INTO %1 (%2%3) VALUES (%4%5)")
            .arg(table, more.isEmpty() ? QString() : more + QLatin1Char(','), columns_.join(QLatin1Char(',')),
                 more.isEmpty() ? QString() : QStringLiteral("?,"), marks);
    }

    // The row taken as the table gives it back, in the table's columns; none
    // when a value would come back otherwise than it can be told here.
    const QVariantList* shown() {
        // A print of many rows makes one row of the table's columns after
        // another: the same list is filled again for each (a new one each time
        // costs more than the rest of the row's work).
        const QVariant none(QMetaType::fromType<QString>());
        for (QVariant& value : shown_)
            value = none;
        for (int i = 0; i < columns_.size(); ++i) {
            const int at = places_[i];
            const std::optional<QVariant> stored = at < 0 ? std::nullopt : asStored(columns_[i], values_[i]);
            if (!stored)
                return nullptr;
            shown_[at] = *stored;
        }
        return &shown_;
    }

private:
    QStringList tableColumns_;
    QVariantList header_;
    QHash<QString, int> place_;
    QStringList columns_, lastColumns_;
    QVariantList values_;
    QList<int> places_;   // each column's place in the table, for the row at hand
    QVariantList shown_;
};

// Which print into each copy began last, and the latest that reached the table.
struct Turns {
    quint64 begun = 0;
    quint64 written = 0;
};
Turns& turnsOf(PrintCopy copy) {
    static Turns turns[2];
    return turns[copy == PrintCopy::A ? 0 : 1];
}

QString quotedColumns(const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

// Runs `step` from the event loop once no handler waits (as the program's
// queued calls do) and no handler's transaction is open on `db` (a box shown
// inside one): what a print writes later never joins a handler's work.
void whenFree(const db::DatabasePtr& db, std::function<void()> step) {
    sys::later(nullptr, [db, step = std::move(step)]() mutable {
        if (QCoreApplication::closingDown())
            return;
        if (db->inTransaction()) {
            QTimer::singleShot(50, qApp, [db, step = std::move(step)]() mutable { whenFree(db, std::move(step)); });
            return;
        }
        step();
    });
}

// A long print on its way into one copy: its rows wait in a table of the
// connection's own (gone with the connection, so a program killed meanwhile
// leaves the copy as it was), the copy takes them in one transaction once the
// last is read. Nothing is written while a handler's transaction is open on
// the connection (a box or a wait inside it): the rows wait in memory.
class StagedPrint : public std::enable_shared_from_this<StagedPrint> {
public:
    StagedPrint(PrintCopy copy, const QVariantList& header)
        : copy_(copy), db_(copyDatabase(copy).shared_from_this()), turn_(++turnsOf(copy).begun),
          shape_(db_->columnNames(QStringLiteral("Printing")), header) {
        // Made once a connection, beside the copy and in its columns.
        db_->query(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 AS SELECT 0 AS StagedPrint, * FROM main.Printing WHERE 0")
                       .arg(QLatin1String(Staged)));
    }
    ~StagedPrint() {
        if (staged_ > 0)
            dropStaged(db_, turn_, firstStaged_, lastStaged_);
    }
    StagedPrint(const StagedPrint&) = delete;
    StagedPrint& operator=(const StagedPrint&) = delete;

    const QStringList& columns() const { return shape_.tableColumns(); }

    // Stages `row`; `add` gets it as the table will give it back.
    void take(const PrintRow& row, const report::RowSource::Add& add) {
        if (shape_.take(row)) {
            statements_ << shape_.insertInto(QStringLiteral("temp.") + QLatin1String(Staged), QStringLiteral("StagedPrint"));
        }
        QVariantList values = shape_.values();
        values.prepend(turn_);
        const bool now = canWrite();
        if (now) {
            writeWaiting();
            stage(statements_.last(), values);
        } else {
            waiting_.push_back({int(statements_.size()) - 1, std::move(values)});
        }
        if (const QVariantList* shown = shape_.shown()) {
            add(*shown);
            return;
        }
        // A value the table keeps otherwise (a date in a text column) is read back.
        if (now) {
            QSqlQuery back = db_->query(QStringLiteral("SELECT %1 FROM temp.%2 WHERE rowid = last_insert_rowid()")
                                            .arg(quotedColumns(columns()), QLatin1String(Staged)));
            if (back.next()) {
                QVariantList stored;
                for (int i = 0; i < columns().size(); ++i)
                    stored << back.value(i);
                add(stored);
                return;
            }
        }
        QVariantList given(columns().size());
        for (int i = 0; i < shape_.columns().size(); ++i)
            if (const int at = columns().indexOf(shape_.columns()[i]); at >= 0)
                given[at] = shape_.values()[i];
        add(given);
    }

    // The next rows of `rows` for the viewer; once the last is read the copy
    // takes them all. A failure fails every later call the same way.
    bool readMore(const PrintRows& rows, int count, const report::RowSource::Add& add) {
        if (failure_)
            std::rethrow_exception(failure_);
        try {
            const bool more = rows(count, [&](const PrintRow& row) { take(row, add); });
            if (!more)
                writeCopyLater();
            return more;
        } catch (...) {
            failure_ = std::current_exception();
            throw;
        }
    }

    // Once the handler at hand has returned: the copy takes the staged rows.
    void writeCopyLater() {
        whenFree(db_, [self = shared_from_this()] { self->writeCopy(); });
    }

private:
    static constexpr const char* Staged = "PrintingStaged";

    bool canWrite() const { return !db_->inTransaction() && !sys::stillWaiting(); }

    void stage(const QString& statement, const QVariantList& values) {
        QSqlQuery& insert = db_->runKept(statement, values);
        lastStaged_ = insert.lastInsertId().toLongLong();
        insert.finish();
        if (staged_++ == 0)
            firstStaged_ = lastStaged_;
    }

    void writeWaiting() {
        for (auto& [statement, values] : waiting_)
            stage(statements_[statement], values);
        waiting_.clear();
    }

    // The rows a print staged go a slice at a time between events, by their
    // row numbers (another print's may lie among them).
    static void dropStaged(const db::DatabasePtr& db, quint64 turn, qint64 from, qint64 last) {
        // A program closing closes the connection, and its table with it.
        if (from > last || QCoreApplication::closingDown())
            return;
        whenFree(db, [db, turn, from, last] {
            constexpr qint64 Slice = 2000;
            try {
                db->execute(QStringLiteral("DELETE FROM temp.%1 WHERE rowid >= ? AND rowid < ? AND StagedPrint = ?")
                                .arg(QLatin1String(Staged)),
                            {from, from + Slice, turn});
            } catch (...) {
                return;   // left for the connection's end: nothing reads them
            }
            dropStaged(db, turn, from + Slice, last);
        });
    }

    void writeCopy() {
        ui::errorTrap([&] {
            Turns& turns = turnsOf(copy_);
            writeWaiting();
            // A print begun later that is in the copy already stays.
            if (turns.written < turn_) {
                // One transaction, a slice of rows at a time: a long print counts its rows in the progress window.
                ui::WorkProgress progress;
                progress.stage(QStringLiteral("Writing the rows"), staged_);
                const QString listed = quotedColumns(columns());
                const QString copyRows = QStringLiteral("INSERT INTO Printing (%1) SELECT %1 FROM temp.%2 "
                                                        "WHERE rowid >= ? AND rowid < ? AND StagedPrint = ? ORDER BY rowid")
                                             .arg(listed, QLatin1String(Staged));
                constexpr qint64 Slice = 2000;
                db::Transaction transaction(*db_);
                db_->execute(QStringLiteral("Delete From Printing"));
                for (qint64 from = firstStaged_; from <= lastStaged_; from += Slice) {
                    db_->execute(copyRows, {from, from + Slice, turn_});
                    progress.step(std::min(staged_, from + Slice - firstStaged_));
                }
                transaction.commit();
                turns.written = turn_;
            }
        });
        dropStaged(db_, turn_, firstStaged_, lastStaged_);
        staged_ = 0;
    }

    PrintCopy copy_;
    db::DatabasePtr db_;
    quint64 turn_;
    RowShape shape_;
    QStringList statements_;
    std::vector<std::pair<int, QVariantList>> waiting_;
    qint64 staged_ = 0;
    qint64 firstStaged_ = 0, lastStaged_ = -1;   // the row numbers of the first and last row staged
    std::exception_ptr failure_;
};

}  // namespace

void PrintTableWriter::write() { write(companyHeader()); }

void PrintTableWriter::write(const QVariantList& header) {
    db::Database& target = copyDatabase(copy_);
    ui::WorkProgress progress;
    progress.stage(QStringLiteral("Writing the rows"), read_ ? expected_ : rows_.size());
    const quint64 turn = ++turnsOf(copy_).begun;
    db::Transaction transaction(target);
    target.execute(QStringLiteral("Delete From Printing"));
    // The rows as the viewers will read them. Values come back from the table
    // as they went in when it is known how the table stores them, so such a
    // print need not be read back; any other value has the whole print read back.
    RowShape shape(target.columnNames(QStringLiteral("Printing")), header);
    report::RowSource asWritten(shape.tableColumns());
    bool allKnown = !shape.tableColumns().isEmpty();
    qint64 written = 0;
    QString sql;
    const auto take = [&](const PrintRow& row) {
        if (shape.take(row))
            sql = shape.insertInto(QStringLiteral("Printing"));
        target.runKept(sql, shape.values()).finish();
        progress.step(++written);
        if (!allKnown)
            return;
        if (const QVariantList* shown = shape.shown()) {
            asWritten.addRow(*shown);
        } else {
            allKnown = false;
            asWritten = report::RowSource();   // read back instead: none of it is needed
        }
    };
    if (read_) {
        constexpr int Rows = 256;
        while (read_(Rows, take)) {
        }
    } else {
        for (const PrintRow& row : rows_)
            take(row);
    }
    WrittenRows kept = allKnown ? WrittenRows(target, QStringLiteral("Printing"), std::move(asWritten))
                                : WrittenRows(target, QStringLiteral("Printing"));
    transaction.commit();
    Turns& turns = turnsOf(copy_);
    turns.written = std::max(turns.written, turn);
    kept.keep();
}

void PrintTableWriter::writeAsRead(int atOnce, const std::function<void()>& show) {
    // What the viewer does not take goes, also when it fails to open: a long
    // print's rows hold the list's file open. (The viewer may open the copy's
    // file again: it is known by its path.)
    struct Untaken {
        QString path;
        ~Untaken() { dropKeptRows(path, QStringLiteral("Printing")); }
    } untaken{copyDatabase(copy_).path()};
    // Without a library row to head it, a print fails before any row is read.
    const QVariantList header = companyHeader();
    if (!read_) {
        write(header);
        show();
        return;
    }
    // The first rows tell a short print from a long one.
    QList<PrintRow> first;
    const bool more = read_(atOnce + 1, [&](const PrintRow& row) { first << row; });
    if (!more) {
        PrintTableWriter(copy_, std::move(first)).write(header);
        show();
        return;
    }
    auto staged = std::make_shared<StagedPrint>(copy_, header);
    // A slice of the viewer's layout reads a few pages' rows at a time.
    constexpr int RowsAtATime = 128;
    report::RowSource shown(
        staged->columns(),
        [staged, rows = read_](const report::RowSource::Add& add) { return staged->readMore(rows, RowsAtATime, add); },
        expected_);
    for (const PrintRow& row : first)
        staged->take(row, [&](const QVariantList& values) { shown.addRow(values); });
    WrittenRows(copyDatabase(copy_), QStringLiteral("Printing"), std::move(shown)).keep();
    show();
}

report::RowSource readPrintTable(PrintCopy copy) {
    db::Database& source = copy == PrintCopy::A ? core::mainDb() : core::companyListDb();
    return rowsToShow(source, QStringLiteral("Printing"));
}

void RunReportFile(const QString& fileName) {
    ReportFileWindow::nextFile() = fileName;
    ui::showScreen(QString::fromLatin1(ReportFileWindow::ScreenName));
}

}
