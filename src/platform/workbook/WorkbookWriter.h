#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

struct lxw_workbook;
struct lxw_worksheet;

namespace wb {

// Writes a new .xlsx workbook with one sheet. The file is built beside the
// target under a temporary name and renamed into place by save(), so a failed
// export never leaves half a file where an older one stood.
class WorkbookWriter {
public:
    // Throws AppError when the target's folder cannot take a new file.
    explicit WorkbookWriter(const QString& path);
    ~WorkbookWriter();   // without save() the temporary file is removed
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Rows and columns count from 1, as the staff see them. Rows are written
    // top to bottom: the sheet is written out as it goes, so once a later row
    // has a cell an earlier one takes no more (AppError). A text longer than
    // a cell holds (32,767 characters) keeps its first ones; the cell is noted
    // in cutCells.
    void setText(int row, int column, const QString& text);
    // `utf8` is followed by a NUL, as SQLite hands its text over; bytes that
    // are not UTF-8 are read as QString::fromUtf8 reads them.
    void setUtf8Text(int row, int column, QByteArrayView utf8);
    void setNumber(int row, int column, double number);
    // Whole numbers of more than 15 digits as their digits, so they read back exactly.
    void setInteger(int row, int column, qint64 number);
    // Numbers stay numbers (as setInteger); Null leaves the cell empty;
    // anything else is text.
    void setValue(int row, int column, const QVariant& value);
    // Widens every column to its longest text.
    void fitColumns();
    // Finishes the file and puts it in place; throws AppError on failure.
    // The file is packed on a thread of its own; `meanwhile` is called every
    // few milliseconds until it is done (a progress window's turn), and may
    // throw, in which case the file is dropped once packed.
    void save(const std::function<void()>& meanwhile = {});

    // A cell whose text was cut to what a cell holds.
    struct Cell {
        int row;
        int column;
    };
    // The cut cells, in the order they were written.
    const QVector<Cell>& cutCells() const { return cut_; }

private:
    void noteWidth(int column, qsizetype characters);
    void check(int rc);

    QString path_;
    QString tempPath_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    QVector<qsizetype> widths_;
    QVector<Cell> cut_;
};

// Hands a written workbook to the user: starts the desktop's default
// application for its kind (sys::openWithAssociatedProgram) without waiting
// for it; false when there is nothing to start.
bool openWithDefaultApplication(const QString& path);
// Tests: the desktop's open hook (sys::setOpenFileHookForTesting) under the
// name the workbook tests use; it catches every file the program opens.
void setOpenHookForTesting(bool (*hook)(const QString& path));

}
