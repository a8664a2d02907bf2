#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace report {

// The rows a report draws, in the order given; columns are found by name
// without regard to case, as the print table's header columns are spelled both ways.
//
// A print may hold a whole catalogue, so the rows are kept packed, not as a
// QVariant a value: each value as its bytes, a value that repeats the one
// above it in its column (the library's header on every row, a list's title)
// as a reference to that one. Past a few megabytes the packed rows go to a
// temporary file that nothing else can open, and are read back a block at a
// time as pages are drawn: a print's memory does not grow with its pages.
// Every value comes back as it was added, type and Null alike. Copies share
// the rows; adding to a copy gives it its own.
class RowSource {
public:
    // Rows still to come, read as a report lays its pages out: each call adds
    // the next few rows through `add` and says whether more remain after them.
    // A supply that fails throws, and throws again at every later call.
    using Add = std::function<void(const QVariantList& values)>;
    using Supply = std::function<bool(const Add& add)>;

    RowSource();
    explicit RowSource(const QStringList& columns);
    // Rows that `supply` gives later, about `expected` of them in all.
    RowSource(const QStringList& columns, Supply supply, qint64 expected);
    ~RowSource();
    RowSource(const RowSource&);
    RowSource& operator=(const RowSource&);
    RowSource(RowSource&&) noexcept;
    RowSource& operator=(RowSource&&) noexcept;

    void addRow(const QVariantList& values);
    // Adds a row from named values; columns it does not name stay Null.
    void addRow(const QHash<QString, QVariant>& values);

    // Whether every row is here: no supply, or one that has given its last.
    bool isComplete() const;
    // Adds the supply's next rows (to every copy); false once it has no more.
    bool readMore() const;
    // The rows when complete, else the supply's estimate (never fewer than are here).
    qint64 expectedCount() const;

    const QStringList& columns() const { return columns_; }
    bool hasColumn(const QString& column) const;
    int count() const;
    // Null for an unknown column or row.
    QVariant value(int row, const QString& column) const;
    // The place of a column (-1 when unknown), and a value by that place: for
    // reading the same column of many rows.
    int indexOf(const QString& column) const;
    QVariant value(int row, int column) const;

    // The packed bytes kept in memory before the rest goes to a file (tests
    // make it small); 0 restores the program's own.
    static void setMemoryLimitForTesting(qint64 bytes);
    // Whether some of the rows live in the temporary file.
    bool spilledForTesting() const;
    // How many sets of rows the program holds now (a copy shares its original's).
    static int heldForTesting();

private:
    class Store;
    Store& ownStore();

    QStringList columns_;
    QHash<QString, int> index_;   // lower-cased name -> position
    std::shared_ptr<Store> store_;
};

}
