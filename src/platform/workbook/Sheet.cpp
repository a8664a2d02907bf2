/*
 * Keeps a worksheet's cells as a flat list of fixed-size records plus one growing UTF-8 byte store
 * that text cells point into by offset and size. Readers write texts straight into the store
 * through textRoom and keepText (or addText), then place cells mostly in reading order. A cell out
 * of order clears the ordered flag, and the next look-up sorts the list and drops duplicates
 * before any binary search. Number cells keep a double's bits and become text only when read.
 */
#include "platform/workbook/Sheet.h"

#include "platform/system/AppError.h"
#include "platform/workbook/CellText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace wb {

// Text keeps offsets and sizes as quint32, so the used bytes plus the new room must fit in 32
// bits.
char* Sheet::textRoom(qsizetype most) {
    // Every workbook part is bounded far below this; a text past it is a fault here.
    if (qint64(textsUsed_) + most > qint64(std::numeric_limits<quint32>::max()))
        throw std::length_error("sheet texts exceed their store");
    // Growing by at least half again keeps small texts from each reallocating: with 100 bytes of
    // room, 90 used and 20 asked, the room grows to max(110, 150) = 150.
    if (textsUsed_ + most > texts_.size())
        reserveTexts(std::max(textsUsed_ + most, texts_.size() + texts_.size() / 2));
    return texts_.data() + textsUsed_;
}

namespace {

// How many of a UTF-8 text's bytes make at most MaxCellChars characters, cut
// before a whole character; a character past the first plane counts two.
qsizetype cellTextBytes(const char* utf8, qsizetype size) {
    // A UTF-16 unit takes at least one UTF-8 byte, so a text of no more bytes than the limit
    // cannot be too long.
    if (size <= MaxCellChars)
        return size;
    qsizetype units = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar c = uchar(utf8[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        // Continuation bytes are skipped, and a lead byte of 0xF0 or more starts a four-byte
        // character, a surrogate pair in UTF-16. Returning i cuts before the lead byte that
        // overflows: 32,766 ASCII bytes then a four-byte character reach 32,768 units at i =
        // 32,766, so 32,766 bytes stay.
        units += c >= 0xF0 ? 2 : 1;
        if (units > MaxCellChars)
            return i;
    }
    return size;
}

}

Sheet::Text Sheet::keepText(qsizetype size) {
    // Whichever way a workbook writes a line break, a cell holds one LF.
    const qsizetype whole = cell::oneLineBreaks(texts_.data() + textsUsed_, size);
    // Line breaks are folded in place first, so the cut counts only characters that stay.
    size = cellTextBytes(texts_.constData() + textsUsed_, whole);
    const Text text{quint32(textsUsed_), quint32(size)};
    // textsUsed_ only grows, so offsets are pushed rising and cutTexts_ stays sorted for the
    // binary search in cutColumns.
    if (size < whole)
        cutTexts_.push_back(text.offset);
    textsUsed_ += size;
    return text;
}

Sheet::Text Sheet::addText(QByteArrayView utf8) {
    char* room = textRoom(utf8.size());
    // An empty view may have no data pointer, so memcpy is not called on it.
    if (!utf8.isEmpty())
        std::memcpy(room, utf8.data(), size_t(utf8.size()));
    return keepText(utf8.size());
}

void Sheet::reserve(qsizetype cells, qsizetype textBytes) {
    cells_.reserve(cells);
    if (textBytes > texts_.size())
        reserveTexts(textBytes);
}

void Sheet::reserveTexts(qsizetype bytes) {
    // Exactly so much: growing by the array's own steps could double a large store.
    texts_.reserve(bytes);
    // The whole allocation becomes size, because textRoom takes texts_.size() as the end of the
    // room.
    texts_.resize(texts_.capacity());
}

void Sheet::setCell(int row, int column, const QString& text) {
    if (!inSheet(row, column) || text.isEmpty())
        return;
    setCell(row, column, addText(text.toUtf8()));
}

void Sheet::arrange() const {
    if (ordered_)
        return;
    // The stable sort keeps equal places in the order they were placed, so the last of a run was
    // set last: (1,2,"a"), (1,1), (1,2,"b") sorts to (1,1), (1,2,"a"), (1,2,"b") and keeps (1,1),
    // (1,2,"b").
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return key(a) < key(b); });
    // Of cells set twice the last one stands.
    size_t kept = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (i + 1 < cells_.size() && key(cells_[i]) == key(cells_[i + 1]))
            continue;
        cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
    ordered_ = true;
}

const Sheet::Cell* Sheet::find(int row, int column) const {
    if (!inSheet(row, column))
        return nullptr;
    arrange();
    // A key has the row above the low 16 bits and the column in them, so key order is row then
    // column.
    const quint64 wanted = key(quint32(row), quint32(column));
    const auto at = std::lower_bound(cells_.cbegin(), cells_.cend(), wanted,
                                     [](const Cell& c, quint64 k) { return key(c) < k; });
    return at != cells_.cend() && key(*at) == wanted ? &*at : nullptr;
}

std::pair<const Sheet::Cell*, const Sheet::Cell*> Sheet::rowCells(int row, int lastColumn) const {
    if (!inSheet(row, 1) || lastColumn < 1 || cells_.empty())
        return {nullptr, nullptr};
    arrange();
    const auto before = [](const Cell& c, quint64 k) { return key(c) < k; };
    const auto from = std::lower_bound(cells_.cbegin(), cells_.cend(), key(quint32(row), 1), before);
    // The search starts at `from` and stops before the key one past the last column; a lastColumn
    // beyond the sheet is held to MaxColumns.
    const auto to = std::lower_bound(from, cells_.cend(), key(quint32(row), quint32(std::min(lastColumn, MaxColumns))) + 1, before);
    return {cells_.data() + (from - cells_.cbegin()), cells_.data() + (to - cells_.cbegin())};
}

bool Sheet::rowIsEmpty(int row, int lastColumn) const {
    const auto [from, to] = rowCells(row, lastColumn);
    // A cell of blanks shows nothing either.
    for (const Cell* c = from; c != to; ++c) {
        // An uncalculated formula carries Error, so it makes its row non-empty although it holds
        // no text.
        if (c->flags & (Number | Error))
            return false;
        const char* text = texts_.constData() + quint32(c->value);
        const qsizetype size = qsizetype(c->value >> 32);
        const char* first = std::find_if(text, text + size, [](char b) { return b != ' ' && b != '\t' && b != '\n' && b != '\r'; });
        // Past the ASCII blanks, a character of more bytes may be a blank too (a no-break space).
        if (first != text + size && (uchar(*first) < 0x80 || !QString::fromUtf8(first, text + size - first).trimmed().isEmpty()))
            return false;
    }
    return true;
}

int Sheet::errorColumn(int row, int lastColumn) const {
    const auto [from, to] = rowCells(row, lastColumn);
    for (const Cell* c = from; c != to; ++c)
        if (c->flags & Error)
            return c->column;
    return 0;
}

QList<int> Sheet::cutColumns(int row, int lastColumn) const {
    QList<int> columns;
    if (cutTexts_.empty())
        return columns;
    const auto [from, to] = rowCells(row, lastColumn);
    // Number cells are skipped because their value is a double's bits, or for a padded number the
    // place of its own digits.
    for (const Cell* c = from; c != to; ++c)
        if (!(c->flags & Number) && std::binary_search(cutTexts_.cbegin(), cutTexts_.cend(), quint32(c->value)))
            columns << c->column;
    return columns;
}

qsizetype Sheet::cellCount() const {
    arrange();
    return qsizetype(cells_.size());
}

QString Sheet::cell(int row, int column) const {
    const Cell* c = find(row, column);
    if (!c)
        return {};
    // A padded number's value holds a text's place, so it reads as that text below.
    if ((c->flags & Number) && !(c->flags & Padded)) {
        const double value = std::bit_cast<double>(c->value);
        if (c->flags & (ShowsDate | ShowsDateTime | ShowsTime)) {
            const cell::Shows shows = (c->flags & ShowsDate) ? cell::Shows::Date
                                      : (c->flags & ShowsTime) ? cell::Shows::Time
                                                               : cell::Shows::DateTime;
            return cell::serialText(value, c->flags & Epoch1904, shows);
        }
        return cell::numberText(value);
    }
    // An uncalculated formula's value is 0, so it reads as empty text.
    return QString::fromUtf8(texts_.constData() + quint32(c->value), qsizetype(c->value >> 32));
}

void Sheet::markError(int row, int column) {
    // The cell placed last is marked without sorting; any other goes through find, which puts the
    // cells in order first. A place holding no cell marks nothing.
    if (!cells_.empty() && key(cells_.back()) == key(quint32(row), quint32(column))) {
        cells_.back().flags |= Error;
        return;
    }
    if (const Cell* c = find(row, column))
        const_cast<Cell*>(c)->flags |= Error;
}

bool Sheet::isError(int row, int column) const {
    const Cell* c = find(row, column);
    return c && (c->flags & Error);
}

void Sheet::setShownNumber(int row, int column, double value, cell::Shows shows, bool epoch1904) {
    if (shows == cell::Shows::Number)
        return setNumber(row, column, value);
    if (!inSheet(row, column) || !std::isfinite(value))
        return;
    // A number under a format that may show either is a time below 1 and a date otherwise: 0.5
    // shows a time, 45000 a date.
    if (shows == cell::Shows::DateOrTime)
        shows = value < 1 ? cell::Shows::Time : cell::Shows::Date;
    const quint16 flags = Number | (shows == cell::Shows::Date ? ShowsDate : shows == cell::Shows::Time ? ShowsTime : ShowsDateTime) |
                          (epoch1904 ? Epoch1904 : 0);
    place(Cell{quint32(row), quint16(column), flags, std::bit_cast<quint64>(value)});
}

void Sheet::setShownNumber(int row, int column, double value, const cell::NumberFormat& format, bool epoch1904) {
    const QString padded = cell::paddedText(value, format);
    if (padded.isNull())
        return setShownNumber(row, column, value, format.shows, epoch1904);
    if (!inSheet(row, column))
        return;
    const QByteArray text = padded.toLatin1();
    // The number's eight bytes go just before the text so number() finds them at the text's offset
    // minus 8; textsUsed_ moves past them first, so the kept text starts after them.
    char* room = textRoom(qsizetype(sizeof value) + text.size());
    std::memcpy(room, &value, sizeof value);
    textsUsed_ += qsizetype(sizeof value);
    std::memcpy(room + sizeof value, text.constData(), size_t(text.size()));
    const Text kept = keepText(text.size());
    place(Cell{quint32(row), quint16(column), Number | Padded, kept.offset | (quint64(kept.size) << 32)});
}

bool Sheet::isUncalculated(int row, int column) const {
    const Cell* c = find(row, column);
    return c && (c->flags & Uncalculated);
}

std::optional<double> Sheet::number(int row, int column) const {
    const Cell* c = find(row, column);
    if (!c || !(c->flags & Number) || (c->flags & Error))
        return std::nullopt;
    if (c->flags & Padded) {
        double value;
        // memcpy, since the bytes before a text need not be aligned for a double.
        std::memcpy(&value, texts_.constData() + quint32(c->value) - sizeof value, sizeof value);
        return value;
    }
    return std::bit_cast<double>(c->value);
}

std::optional<double> Sheet::plainNumber(int row, int column) const {
    const Cell* c = find(row, column);
    if (!c || (c->flags & (ShowsDate | ShowsDateTime | ShowsTime)))
        return std::nullopt;
    return number(row, column);
}

QString Sheet::shownText(int row, int column) const {
    const QString text = cell(row, column);
    const Cell* c = find(row, column);
    // Only a date or date-time number whose serial text came out empty turns into a calendar day;
    // a time, a text or a padded number keeps what cell() gives.
    if (!text.isEmpty() || !c || !(c->flags & Number) || !(c->flags & (ShowsDate | ShowsDateTime)))
        return text;
    return cell::calendarText(std::bit_cast<double>(c->value), c->flags & Epoch1904);
}

QString Sheet::valueText(int row, int column) const {
    // Error also marks uncalculated formulas, so reading one throws too.
    if (isError(row, column))
        throw AppError(err::TypeMismatch, QStringLiteral("Type mismatch"));
    return cell(row, column);
}

}
