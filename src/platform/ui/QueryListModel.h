#pragma once

#include "platform/db/Database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace ui {

// One column of a list: its caption, the query's field shown in it, its width
// in twips (0 hides it in a list screen's view), where its caption and values sit
// across the column, and how a value reads (Null is "").
struct ListColumn {
    QString header;
    QString field;
    int twips = 0;
    Qt::Alignment align = Qt::AlignLeft;
    std::function<QString(const QVariant&)> format = {};
};

// What a list shows: a SELECT without its order, and its bound values.
struct ListStatement {
    QString select;
    QVariantList params;
};

// One sort field of a list; the row key always follows as the last one, so
// the order is total and a row has exactly one place.
struct ListOrder {
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
    // The rows are found by an index of their condition and sorted: the order
    // must not walk an index of its own, which a page's limit would make the
    // planner prefer however few rows match.
    bool sorted = false;
};

// The list behind every screen that can hold the whole library (copies, cards,
// vouchers, registers, ledgers). It runs one query and reads its rows page by
// page as the view scrolls (canFetchMore/fetchMore), so opening costs one page
// whatever the size of the library. A save, update or delete changes its one
// row in place by key (refreshKey/removeKey); nothing reruns the query for it.
// Check marks are kept per key, so they survive fetching, sorting and edits.
//
//   model->setColumns({{"ID", "BookID", 1}, {"Title", "Title", 3000}});
//   model->setQuery(db, "SELECT BookID, Title FROM Book WHERE SessionID = ?", {sid},
//                   "BookID", {{"Title"}});
//   view->setModel(model);
//   ... after a save: model->refreshKey(bookId);  after a delete: model->removeKey(bookId);
class QueryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryListModel(QObject* parent = nullptr);
    ~QueryListModel() override;

    // Rows the first statement of a query reads (a screenful and the view's next page or two).
    static int firstReadRows();

    void setColumns(const QList<ListColumn>& columns);
    const QList<ListColumn>& columns() const { return columns_; }
    // A check box in the first column.
    void setCheckable(bool checkable);
    // Colours, fonts or alignment of a cell: asked for every role other than
    // display and check state; an invalid value leaves the view's default (for
    // the alignment, the column's).
    void setDecoration(std::function<QVariant(const QueryListModel&, int row, int column, int role)> decorate);

    // `select` is a SELECT without ORDER BY whose values are all bound in
    // `params`; `keyField` names its column that identifies a row (a number).
    // Its first page is read at once; the check marks are cleared. The field
    // names of `order` come from the program, never from input.
    void setQuery(db::Database& db, const QString& select, const QVariantList& params, const QString& keyField,
                  const QList<ListOrder>& order = {});
    // Reruns the query with another order, keeping the check marks.
    void setOrder(const QList<ListOrder>& order);
    const QList<ListOrder>& order() const { return order_; }
    // Empties the list (and its check marks) and forgets the query.
    void clear();

    // Rows of the whole result, fetched or not.
    int recordCount() const;
    void fetchAll();

    qint64 keyAt(int row) const;
    // The row showing `key`, -1 when it is not (yet) fetched.
    int rowOfKey(qint64 key) const;
    // A field of a fetched row by the query's column name (Null stays Null).
    QVariant value(int row, const QString& field) const;
    // The text a column shows for a row.
    QString text(int row, int column) const;

    // Reads the row of `key` again through the query: it is inserted at its
    // place, changed (and moved when its order changed), or removed when it no
    // longer belongs to the result.
    void refreshKey(qint64 key);
    // Removes the row of `key` without asking the database (after a delete).
    void removeKey(qint64 key);

    bool isChecked(qint64 key) const;
    void setChecked(qint64 key, bool checked);
    // Checks or clears every row of the result, fetched or not.
    void setAllChecked(bool checked);
    int checkedCount() const;
    // A checked row: its key and the text each column shows for it.
    struct CheckedRow {
        qint64 key = 0;
        QStringList texts;
    };
    // The checked rows in list order, each as the list shows it (or would show
    // it once fetched): the rows not yet fetched are read by their keys in one
    // statement, and the unchecked ones are neither read nor fetched.
    QList<CheckedRow> checkedRows();
    QList<qint64> checkedKeys();

    // Reads every row of the result as it stands now, in list order, each as
    // the list shows it (or would show it once fetched), a page at a time as
    // fetching on would, from a copy of the list: the list itself may change
    // or go meanwhile, no statement stays open between two reads, and a page
    // read is dropped once given, so a print of the whole library holds a
    // page at a time.
    class Reader {
    public:
        // Gives the next rows, up to `rows` of them; false once the last is given.
        bool read(int rows, const std::function<void(const CheckedRow& row)>& visit);

    private:
        friend class QueryListModel;
        std::unique_ptr<QueryListModel> list_;
        qsizetype next_ = 0;
        CheckedRow shown_;
    };
    std::shared_ptr<Reader> reader() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    // Whether rows are left to read, whoever asks.
    bool hasMore() const;
    void fetchMore(const QModelIndex& parent = {}) override;
    // While held, the list offers no more rows (a tree view laying its rows out
    // asks for one more page whether it needs it or not; see PagedTreeView).
    void holdFetching(bool held) { fetchHeld_ = held; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // A check mark changed (one row, or all of them).
    void checksChanged();
    // refreshKey or removeKey ran: the record count may differ.
    void keyChanged(qint64 key);

private:
    bool fetchHeld_ = false;
    using Values = QList<QVariant>;
    struct Row {
        qint64 key;
        Values values;
    };

    void run(bool keepChecks);
    // Runs `select` (the list's own or one wrapping it) in the list's order;
    // `after` are the values bound after the list's own.
    void openCursor(const QString& select, const QVariantList& after);
    void closeCursor();
    bool nextFromCursor(Row& row);
    // Reads the next page; the statement is closed after it unless more pages follow at once.
    void fetchPage(bool thenPark);
    bool takeFromCursor(Row& row);
    // The stored bytes of the row's sort texts that may read otherwise than stored.
    QHash<int, QByteArray> storedSortTexts(const Row& row);
    void park();
    void resume();
    // Rows after the last one taken from sort field `level` on, its values added to `values`.
    QString afterCondition(int level, QVariantList& values) const;
    Row rowFrom(const QSqlQuery& q) const;
    QString textOf(const Row& row, int column) const;
    // The checked rows beyond the ones read, in the list's order.
    QList<Row> checkedBeyondRead();
    std::optional<Row> readKey(qint64 key);
    // Where `row` goes among the fetched rows by the list's order: the index of
    // the first row that sorts after it.
    int placeOf(const Row& row) const;
    bool sortsBefore(const Row& a, const Row& b) const;
    void insertAt(int at, Row row);
    int fieldIndex(const QString& field) const;
    QString orderBy() const;
    int pendingIndex(qint64 key) const;
    // Takes the row of `key` out of the rows read ahead; whether it was there.
    bool dropReadAhead(qint64 key);
    QVariant alignment(int column) const;

    db::DatabasePtr db_;
    QString select_;
    QVariantList params_;
    QString keyField_;
    QList<ListOrder> order_;
    QList<ListColumn> columns_;
    QList<int> columnFields_;   // index into the values of each column's field
    QList<int> orderFields_;    // index of each order field, the key's last
    QStringList fields_;        // the query's column names
    int keyIndex_ = -1;

    QList<Row> rows_;
    // Rows saved beyond the fetched part: merged in order as fetching reaches them.
    QList<Row> pending_;
    // Rows the last statement gave beyond its page: the view's next fetch takes
    // them without running the statement (and its sort) again.
    QList<Row> readAhead_;
    std::unique_ptr<QSqlQuery> cursor_;
    QString cursorSql_;
    int pageLimit_ = 0;     // rows the next statement reads at most (-1 all)
    int cursorLimit_ = 0;   // the open statement's
    int cursorTaken_ = 0;   // rows it gave
    // The last statements, finished and kept prepared, the latest first: the
    // same look-up again (another text typed, the next page) binds one anew
    // instead of preparing.
    struct Kept {
        QString sql;
        std::unique_ptr<QSqlQuery> query;
    };
    std::list<Kept> kept_;
    QSet<qint64> touched_;      // keys changed since the cursor opened (it may give them again)
    bool parked_ = false;       // more rows to read, the statement closed between pages
    std::optional<Row> lastTaken_;  // the last row the cursor gave, where a reopen goes on after
    // The stored bytes of its sort texts that read otherwise (bytes that are
    // not UTF-8), by field index: the next page binds them.
    QHash<int, QByteArray> lastTakenStored_;

    mutable std::optional<int> count_;
    bool checkable_ = false;
    bool allChecked_ = false;
    QSet<qint64> checkExceptions_;  // keys whose mark differs from allChecked_
    std::function<QVariant(const QueryListModel&, int, int, int)> decorate_;
};

}
