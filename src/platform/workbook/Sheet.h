#pragma once

#include "platform/workbook/CellText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace wb {

// The largest sheet a workbook can hold.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;
// The most characters (UTF-16 units, as spreadsheets count them) a cell holds;
// a longer text keeps its first so many.
inline constexpr qsizetype MaxCellChars = 32767;

// The cells of one worksheet as text, the way the library's staff see them:
// numbers in their shortest form ("12", not "12.0"), date cells as "dd-MM-yyyy".
// Only cells that hold text are stored, so a lone cell far out costs no more
// than one near the corner. A cell costs a few bytes beside its text, kept
// once in UTF-8, so a whole catalogue's sheet takes about the room of its file;
// a number cell keeps its number and becomes text only when it is read.
class Sheet {
public:
    // A text kept once for any number of cells (a workbook's shared strings).
    struct Text {
        quint32 offset = 0;
        quint32 size = 0;
    };

    // Rows and columns count from 1; a cell outside the used range is empty text.
    QString cell(int row, int column) const;
    // Empty text and places outside the largest sheet are not stored; a place
    // set twice keeps its last text.
    void setCell(int row, int column, const QString& text);
    void setCell(int row, int column, Text text) {
        if (inSheet(row, column) && text.size != 0)
            place(Cell{quint32(row), quint16(column), 0, text.offset | (quint64(text.size) << 32)});
    }
    // A cell that holds an error value, its text the error's name.
    void setError(int row, int column, Text text) {
        if (inSheet(row, column) && text.size != 0)
            place(Cell{quint32(row), quint16(column), Error, text.offset | (quint64(text.size) << 32)});
    }
    // A number shown in its general form; one that is not finite stores nothing.
    void setNumber(int row, int column, double value) {
        if (inSheet(row, column) && std::isfinite(value))
            place(Cell{quint32(row), quint16(column), Number, std::bit_cast<quint64>(value)});
    }
    // A number whose format shows it as a date or a time: it reads as
    // cell::serialText shows it, and keeps its number. One that names no day
    // of the calendar reads as empty text, but keeps its number too: an
    // import refuses it where it wants a date rather than take it for none.
    void setShownNumber(int row, int column, double value, cell::Shows shows, bool epoch1904);
    // The same for a number format that may also pad a number with zeros:
    // such a number reads as the format shows it ("00123") and keeps its number.
    void setShownNumber(int row, int column, double value, const cell::NumberFormat& format, bool epoch1904);
    // A formula whose result the file does not hold (its writer left the
    // calculation to the spreadsheet): it reads as empty text, but it is not
    // empty, and an import refuses its row rather than store a blank for it.
    void setUncalculated(int row, int column) {
        if (inSheet(row, column))
            place(Cell{quint32(row), quint16(column), Error | Uncalculated, 0});
    }
    bool isUncalculated(int row, int column) const;
    // Keeps a text (at most MaxCellChars characters of it).
    Text addText(QByteArrayView utf8);
    // Room for a text of at most `most` bytes at the end of the store, for a
    // reader to write it in place; keepText keeps the first `size` of them,
    // or as many as make MaxCellChars characters. A stored text's line breaks
    // are one LF each (CR LF and a lone CR become one). A text cut so is
    // remembered, whichever cells then show it (isCut).
    char* textRoom(qsizetype most);
    Text keepText(qsizetype size);
    // Room for about so many cells and bytes of text, taken before reading so
    // that growing never copies what was read (room not filled costs no memory).
    void reserve(qsizetype cells, qsizetype textBytes);
    // The last row that holds a cell (0 for an empty sheet).
    int rowCount() const { return lastRow_; }
    // Whether row `row` holds no cell in columns 1 to `lastColumn`: a row an
    // import reads that far is no record.
    bool rowIsEmpty(int row, int lastColumn) const;
    qsizetype cellCount() const;
    // A cell that holds an error value (#DIV/0!, #N/A ...): its text is the
    // error's name, but it has no value of its own. Readers mark the cell
    // they placed last, or place it with setError: marking another one puts
    // the cells in order first.
    void markError(int row, int column);
    bool isError(int row, int column) const;
    // The first of columns 1 to `lastColumn` of a row that holds an error
    // value or an uncalculated formula; 0 when none does.
    int errorColumn(int row, int lastColumn) const;
    // The columns, 1 to `lastColumn`, of a row whose text was longer than a cell holds and kept only its first MaxCellChars.
    QList<int> cutColumns(int row, int lastColumn) const;
    // The cell's value as text, the way an import reads it. An error value has
    // no text form: reading one is a type mismatch (AppError 13).
    QString valueText(int row, int column) const;
    // The number a cell holds when it was kept as a number: every number under
    // a date or time format, whatever that shows. None for a text, an error
    // value or an empty cell, and for a general whole number a reader kept as
    // its digits (its text reads as the same number).
    std::optional<double> number(int row, int column) const;
    // The number of a cell that shows it as a number, not as a date or a time.
    std::optional<double> plainNumber(int row, int column) const;
    // What a spreadsheet shows in the cell: its text, or for a date cell that
    // names no day the program keeps (-53797), the day it names (14-09-1752).
    QString shownText(int row, int column) const;

private:
    // A number cell shown as a date or a time has one of the Shows flags.
    // A number with a text of its own (Padded) keeps the text's place in its
    // value and its number in the eight bytes before the text.
    enum Flag : quint16 {
        Error = 1, Number = 2, ShowsDate = 4, ShowsDateTime = 8, ShowsTime = 16, Epoch1904 = 32,
        Uncalculated = 64, Padded = 128,
    };
    struct Cell {
        quint32 row;
        quint16 column;
        quint16 flags;
        quint64 value;   // a Text, or the bits of a number
    };
    static quint64 key(quint32 row, quint32 column) { return (quint64(row) << 16) | column; }
    static quint64 key(const Cell& c) { return key(c.row, c.column); }
    static bool inSheet(int row, int column) { return row >= 1 && column >= 1 && row <= MaxRows && column <= MaxColumns; }
    // Appends a cell, or replaces the last one when it is of the same place;
    // a reading calls this for every cell, so it lies here to be inlined.
    void place(const Cell& cell) {
        if (!cells_.empty()) {
            const quint64 last = key(cells_.back());
            if (last == key(cell)) {
                cells_.back() = cell;
                return;
            }
            if (last > key(cell))
                ordered_ = false;
        }
        cells_.push_back(cell);
        lastRow_ = std::max(lastRow_, int(cell.row));
    }
    void reserveTexts(qsizetype bytes);
    // Cells come in reading order; one out of order is put in place before the next look-up.
    void arrange() const;
    const Cell* find(int row, int column) const;
    // The cells of a row in columns 1 to `lastColumn`, in column order.
    std::pair<const Cell*, const Cell*> rowCells(int row, int lastColumn) const;

    mutable std::vector<Cell> cells_;
    mutable bool ordered_ = true;
    QByteArray texts_;   // all of it is room: the first textsUsed_ bytes hold texts
    qsizetype textsUsed_ = 0;
    std::vector<quint32> cutTexts_;   // the offsets of the texts keepText cut, rising
    int lastRow_ = 0;
};

}
