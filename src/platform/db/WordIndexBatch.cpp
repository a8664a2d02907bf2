#include "platform/db/WordIndexBatch.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"

#include <QStringList>

#include <exception>

namespace schema {

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString notesName(const WordIndex& index) { return index.name() + QStringLiteral("_changed"); }
QString noteTrigger(const WordIndex& index, const char* event) {
    return QStringLiteral("%1_batch_%2").arg(index.name(), QLatin1String(event));
}

// The index's own triggers, as the layout makes them.
QStringList ownTriggers(const WordIndex& index) {
    const QString prefix = QStringLiteral("CREATE TRIGGER \"%1").arg(index.trigger(""));
    QStringList out;
    for (const QString& sql : wordIndexStatements())
        if (sql.startsWith(prefix))
            out << sql;
    return out;
}

const char* const Events[] = {"insert", "delete", "update"};

}

WordIndexBatch::WordIndexBatch(db::Database& db, const QString& table)
    : db_(db), unwinding_(std::uncaught_exceptions()) {
    for (const WordIndex& index : wordIndexes())
        if (index.table.compare(table, Qt::CaseInsensitive) == 0)
            index_ = &index;
    if (!index_)
        return;
    const WordIndex& index = *index_;
    // A file without the index or one of its triggers is saved as it is.
    const qint64 present =
        db_.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name = ?) OR "
                                  "(type = 'trigger' AND name IN (?, ?, ?))"),
                   {index.name(), index.trigger("insert"), index.trigger("delete"), index.trigger("update")})
            .toLongLong();
    if (present != 4)
        return;
    QStringList columns, olds;
    for (const QString& c : index.columns) {
        columns << quoted(c);
        olds << QStringLiteral("OLD.") + quoted(c);
    }
    const QString key = quoted(index.key);
    // A trigger's statements name their table unqualified: this one is in temp alone.
    const QString notes = quoted(notesName(index));
    const QString on = QStringLiteral("main.") + quoted(index.table);
    for (const char* event : Events)
        db_.execute(QStringLiteral("DROP TRIGGER main.%1").arg(quoted(index.trigger(event))));
    // The key of each row changed, and whether the index holds it (with the
    // values it was given, which it forgets the row by) or not (added since).
    // No column types: the values are kept exactly as the index was given them.
    db_.execute(QStringLiteral("CREATE TEMP TABLE %1 (%2 INTEGER PRIMARY KEY, held, %3)")
                    .arg(quoted(notesName(index)), key, columns.join(QStringLiteral(", "))));
    // The first note of a row wins: it says what the index holds for it.
    const QString added = QStringLiteral("INSERT OR IGNORE INTO %1 (%2, held) VALUES (NEW.%2, 0);").arg(notes, key);
    const QString held = QStringLiteral("INSERT OR IGNORE INTO %1 (%2, held, %3) VALUES (OLD.%2, 1, %4);")
                             .arg(notes, key, columns.join(QStringLiteral(", ")), olds.join(QStringLiteral(", ")));
    open_ = true;
    db_.execute(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
                    .arg(quoted(noteTrigger(index, "insert")), on, added));
    db_.execute(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
                    .arg(quoted(noteTrigger(index, "delete")), on, held));
    db_.execute(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
                    .arg(quoted(noteTrigger(index, "update")), key, columns.join(QStringLiteral(", ")), on, held, added));
}

WordIndexBatch::~WordIndexBatch() {
    if (!open_)
        return;
    try {
        // Left by an error: the transaction's rollback puts the file back.
        if (std::uncaught_exceptions() > unwinding_)
            dropNotes();
        else
            write();
    } catch (const AppError&) {
    }
}

void WordIndexBatch::write() {
    if (!open_)
        return;
    const WordIndex& index = *index_;
    QStringList columns, stored;
    for (const QString& c : index.columns) {
        columns << quoted(c);
        stored << QStringLiteral("t.") + quoted(c);
    }
    const QString name = quoted(index.name());
    const QString key = quoted(index.key);
    const QString notes = QStringLiteral("temp.") + quoted(notesName(index));
    db_.execute(QStringLiteral("INSERT INTO main.%1 (%1, rowid, %2) SELECT 'delete', %3, %2 FROM %4 WHERE held")
                    .arg(name, columns.join(QStringLiteral(", ")), key, notes));
    db_.execute(QStringLiteral("INSERT INTO main.%1 (rowid, %2) SELECT t.%3, %4 FROM %5 AS n CROSS JOIN main.%6 AS t "
                               "ON t.%3 = n.%3")
                    .arg(name, columns.join(QStringLiteral(", ")), key, stored.join(QStringLiteral(", ")), notes,
                         quoted(index.table)));
    dropNotes();
    for (const QString& sql : ownTriggers(index))
        db_.execute(sql);
}

void WordIndexBatch::dropNotes() {
    open_ = false;
    for (const char* event : Events)
        db_.execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(quoted(noteTrigger(*index_, event))));
    db_.execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoted(notesName(*index_))));
}

}
