#include "platform/system/AppError.h"
#include "platform/workbook/CellText.h"
#include "platform/workbook/CompoundFile.h"
#include "platform/workbook/Readers.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVector>
#include <QtEndian>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

// Excel 97-2003 workbooks (BIFF8, in the "Workbook" stream) and Excel 5.0/95
// ones (BIFF5, "Book" or "Workbook"), read from the compound document.
namespace wb::detail {

namespace {

enum RecordType : quint16 {
    Formula = 0x0006,
    // The ids of Excel 3 and 4, which some writers still give a formula.
    Formula3 = 0x0206,
    Formula4 = 0x0406,
    Eof = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    Window1 = 0x003D,
    CodePage = 0x0042,
    Font = 0x0031,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    ExtSst = 0x00FF,
    Dimensions = 0x0200,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    StringResult = 0x0207,
    ArrayFormula = 0x0221,
    DataTable = 0x0236,
    RecalcId = 0x01C1,
    Rk = 0x027E,
    Format = 0x041E,
    SharedFormula = 0x04BC,
    Bof = 0x0809,
};

constexpr quint16 WorksheetKind = 0x0010;

// A record ends before the contents it declares: the reader keeps what the
// record holds up to there and goes on with the next one.
struct ShortRecord {};

// Records of a sheet's cells and rows, which only a sheet holds.
bool holdsCell(quint16 type) {
    switch (type) {
    case 0x0006: case 0x0206: case 0x0406: case 0x0201: case 0x0203: case 0x0204: case 0x0205: case 0x0207:
    case 0x0208: case 0x027E: case 0x00FD: case 0x00BD: case 0x00BE: case 0x00D6: case 0x020B: case 0x00D7:
        return true;
    default:
        return false;
    }
}

// A record the format does not allow where it stands: what follows it cannot
// be told from damage, so the reader stops and names the place.
struct Malformed {
    const char* why;
};

// How many bytes a record of each kind holds at the least, whatever writes it
// (Excel 5.0/95 and 97 alike); the kinds that may be shorter or empty are not
// listed. A length below these puts every record after it out of step, so it
// is damage. A longer record is read for what its kind holds and the rest
// passed over: writers pad their cells (LibreOffice's BOOLERR holds 9 bytes).
constexpr quint16 leastLength(quint16 type) {
    switch (type) {
    case 0x0203: return 14;   // NUMBER
    case 0x00FD: case 0x027E: return 10;   // LABELSST, RK
    case 0x0205: return 8;     // BOOLERR
    case 0x0201: return 6;     // BLANK
    case 0x0006: case 0x0206: case 0x0406: return 20;   // FORMULA: cell, result, flags
    case 0x00BD: return 10;       // MULRK: one cell (the last column may be missing)
    case 0x0204: case 0x00D6: return 8;   // LABEL, RSTRING
    case 0x00BE: return 6;        // MULBLANK
    case 0x0207: return 2;        // STRING
    case 0x0208: return 16;       // ROW
    case 0x0200: case 0x007D: return 10;   // DIMENSIONS (Excel 5.0/95's), COLINFO
    case 0x020B: return 12;       // INDEX
    case 0x00D7: return 4;        // DBCELL
    case 0x023E: return 10;       // WINDOW2
    case 0x001D: case 0x0041: return 9;   // SELECTION, PANE
    case 0x00A1: return 12;       // SETUP
    case 0x0026: case 0x0027: case 0x0028: case 0x0029: case 0x0010: case 0x0080: return 8;   // margins, DELTA, GUTS
    case 0x0225: case 0x008C: case 0x0293: case 0x01AE: return 4;   // DEFAULTROWHEIGHT, COUNTRY, STYLE, SUPBOOK
    case 0x0055: case 0x002A: case 0x002B: case 0x0082: case 0x0081: case 0x0083: case 0x0084:
    case 0x000C: case 0x000D: case 0x000E: case 0x000F: case 0x0011: case 0x005F: case 0x0012:
    case 0x0019: case 0x0013: case 0x0063: case 0x00DD: case 0x0022: case 0x0042: case 0x0040:
    case 0x008D: case 0x00DA: case 0x0160: case 0x009C: case 0x00C1: case 0x0161: case 0x0092:
    case 0x0017: case 0x00FF:
        return 2;   // the settings of one value
    case 0x003D: return 18;       // WINDOW1
    case 0x0031: return 14;       // FONT
    case 0x0085: return 7;        // BOUNDSHEET
    case 0x041E: return 3;        // FORMAT
    case 0x00FC: return 8;        // SST
    case 0x0809: return 4;        // BOF
    default: return 0;
    }
}

// The cells of one value, whose records hold exactly their least whatever
// writes them, unless a writer pads them.
constexpr bool holdsOneValue(quint16 type) {
    return type == 0x0203 || type == 0x00FD || type == 0x027E || type == 0x0205 || type == 0x0201;
}

// The same for the kinds below 0x300, where nearly every record of a file
// lies, looked up at once: the reader meets it at every record.
struct LowKind {
    quint16 least = 0;
    bool oneValue = false;
};
constexpr auto LowKinds = [] {
    std::array<LowKind, 0x300> kinds{};
    for (quint16 type = 0; type < kinds.size(); ++type)
        kinds[type] = {leastLength(type), holdsOneValue(type)};
    return kinds;
}();

// Whether a record's kind lies where the format's kinds do: the workbook's
// and the sheets' records below 0x900, a chart's from 0x1000 to 0x10FF.
constexpr bool kindOfTheFormat(quint16 type) { return type < 0x0900 || (type >= 0x1000 && type < 0x1100); }

// One record with the CONTINUE records that carry on its data, read as one
// run of bytes; every read is checked against what the records hold.
class Pieces {
public:
    // All are borrowed: a record's pieces are read before the next record.
    Pieces(QByteArrayView first, const std::vector<QByteArrayView>& rest) : current_(first), rest_(rest), size_(first.size()) {}

    quint8 u8() {
        while (at_ >= current().size())
            nextSegment();
        return quint8(current()[at_++]);
    }
    // Values that lie whole in the current piece are read at once.
    quint16 u16() {
        if (at_ + 2 <= current().size()) {
            at_ += 2;
            return qFromLittleEndian<quint16>(current().data() + at_ - 2);
        }
        const quint16 low = u8();
        return quint16(low | (u8() << 8));
    }
    quint32 u32() {
        if (at_ + 4 <= current().size()) {
            at_ += 4;
            return qFromLittleEndian<quint32>(current().data() + at_ - 4);
        }
        const quint32 low = u16();
        return low | (quint32(u16()) << 16);
    }
    double f64() {
        quint64 bits = 0;
        if (at_ + 8 <= current().size()) {
            bits = qFromLittleEndian<quint64>(current().data() + at_);
            at_ += 8;
        } else {
            for (int i = 0; i < 8; ++i)
                bits |= quint64(u8()) << (8 * i);
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Skips as far as the record goes: whatever is read next fails on its own.
    void skip(qint64 count) {
        while (count > 0) {
            while (at_ >= current().size()) {
                if (next_ >= rest_.size())
                    return;
                nextSegment();
            }
            const qint64 n = std::min<qint64>(count, current().size() - at_);
            at_ += n;
            count -= n;
        }
    }
    // At most `count` bytes: a text cut short by the record's end keeps what is there.
    QByteArray bytes(qint64 count) {
        QByteArray out;
        while (count > 0) {
            while (at_ >= current().size()) {
                if (next_ >= rest_.size())
                    return out;
                nextSegment();
            }
            const qint64 n = std::min<qint64>(count, current().size() - at_);
            out.append(current().sliced(at_, n));
            at_ += n;
            count -= n;
        }
        return out;
    }
    // `count` characters of a BIFF8 string. When they go on in the next
    // CONTINUE record, it starts with the flags byte again, which may change
    // between one and two bytes a character.
    QString characters(qint64 count, bool wide) {
        QString out;
        characters(count, wide, out);
        return out;
    }
    // The same appended to `out`. Characters cut short by the record's end
    // are kept as far as they go.
    void characters(qint64 count, bool wide, QString& out) {
        while (count > 0) {
            if (at_ >= current().size()) {
                if (next_ >= rest_.size())
                    return;
                nextSegment();
                wide = u8() & 0x01;
                continue;
            }
            const qint64 room = current().size() - at_;
            const qint64 n = std::min(count, wide ? room / 2 : room);
            if (n == 0) {
                at_ = current().size();   // half a character before the piece's end
                continue;
            }
            const char* p = current().data() + at_;
            if (wide) {
                const qsizetype start = out.size();
                out.resize(start + n);
                for (qint64 i = 0; i < n; ++i)
                    out[start + i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
                at_ += 2 * n;
            } else {
                out.append(QString::fromLatin1(p, n));
                at_ += n;
            }
            count -= n;
        }
    }
    // A BIFF8 string: its length (one or two bytes), flags, formatting runs
    // and phonetic data are read and only the characters kept.
    QString unicodeString(bool shortLength) {
        const quint16 length = shortLength ? u8() : u16();
        const quint8 flags = u8();
        const quint16 runs = (flags & 0x08) ? u16() : 0;
        const quint32 extra = (flags & 0x04) ? u32() : 0;
        QString text = characters(length, flags & 0x01);
        skip(qint64(runs) * 4 + extra);
        return text;
    }
    // The same in UTF-8 at the end of `sheet`'s texts, through `units`,
    // which keeps its room from one string to the next.
    Sheet::Text unicodeString(QString& units, Sheet& sheet) {
        const quint16 length = u16();
        const quint8 flags = u8();
        const quint16 runs = (flags & 0x08) ? u16() : 0;
        const quint32 extra = (flags & 0x04) ? u32() : 0;
        const qsizetype bytes = (flags & 0x01) ? 2 * qsizetype(length) : length;
        // Characters that lie whole in this piece go straight into UTF-8.
        if (at_ + bytes <= current().size()) {
            const char* from = current().data() + at_;
            char* to = sheet.textRoom(3 * qsizetype(length));
            const qsizetype written = (flags & 0x01) ? wideToUtf8(from, length, to) : narrowToUtf8(from, length, to);
            if (written >= 0) {
                const Sheet::Text text = sheet.keepText(written);
                at_ += bytes;
                skip(qint64(runs) * 4 + extra);
                return text;
            }
        }
        units.resize(0);
        characters(length, flags & 0x01, units);
        char* to = sheet.textRoom(3 * units.size());
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        const Sheet::Text text = sheet.keepText(encoder.appendToBuffer(to, units) - to);
        skip(qint64(runs) * 4 + extra);
        return text;
    }
    qsizetype size() const {
        qsizetype total = size_;
        for (const auto& s : rest_)
            total += s.size();
        return total;
    }
    bool atEnd() const { return at_ >= current().size() && next_ >= rest_.size(); }

private:
    // One-byte characters (Latin-1) into UTF-8; returns the bytes written.
    static qsizetype narrowToUtf8(const char* from, quint16 length, char* to) {
        const char* start = to;
        quint16 i = 0;
        // Most characters are ASCII: eight are copied at once, and as many of
        // them as come before the first that is not.
        while (i + 8 <= length) {
            std::memcpy(to, from + i, 8);
            const quint64 high = qFromLittleEndian<quint64>(from + i) & 0x8080808080808080ULL;
            if (!high) {
                to += 8;
                i += 8;
                continue;
            }
            const int ascii = std::countr_zero(high) / 8;
            to += ascii;
            i += quint16(ascii);
            const uchar c = uchar(from[i++]);
            *to++ = char(0xC0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3F));
        }
        for (; i < length; ++i) {
            const uchar c = uchar(from[i]);
            if (c < 0x80) {
                *to++ = char(c);
            } else {
                *to++ = char(0xC0 | (c >> 6));
                *to++ = char(0x80 | (c & 0x3F));
            }
        }
        return to - start;
    }
    // Two-byte characters into UTF-8, a surrogate pair into one four-byte
    // character; -1 for half a pair, which the general path mends.
    static qsizetype wideToUtf8(const char* from, quint16 length, char* to) {
        const char* start = to;
        for (quint16 i = 0; i < length; ++i) {
            const char32_t c = qFromLittleEndian<quint16>(from + 2 * i);
            if (c < 0x80) {
                *to++ = char(c);
            } else if (c < 0x800) {
                *to++ = char(0xC0 | (c >> 6));
                *to++ = char(0x80 | (c & 0x3F));
            } else if (c < 0xD800 || c > 0xDFFF) {
                *to++ = char(0xE0 | (c >> 12));
                *to++ = char(0x80 | ((c >> 6) & 0x3F));
                *to++ = char(0x80 | (c & 0x3F));
            } else {
                const char32_t low = i + 1 < length ? qFromLittleEndian<quint16>(from + 2 * (i + 1)) : 0;
                if (c > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
                    return -1;
                const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                *to++ = char(0xF0 | (u >> 18));
                *to++ = char(0x80 | ((u >> 12) & 0x3F));
                *to++ = char(0x80 | ((u >> 6) & 0x3F));
                *to++ = char(0x80 | (u & 0x3F));
                ++i;
            }
        }
        return to - start;
    }
    QByteArrayView current() const { return current_; }
    void nextSegment() {
        if (next_ >= rest_.size())
            throw ShortRecord();
        current_ = rest_[next_++];
        at_ = 0;
    }

    QByteArrayView current_;
    const std::vector<QByteArrayView>& rest_;
    qsizetype size_;   // of the first piece
    size_t next_ = 0;   // in rest_
    qsizetype at_ = 0;
};

struct Record {
    quint16 type = 0;
    QByteArrayView first;
    std::vector<QByteArrayView> rest;   // the CONTINUE records' data
};

// The records of a stream from one offset on.
class Records {
public:
    Records(const QByteArray& stream, qsizetype at) : stream_(stream), at_(at) {}

    bool next(Record& record) {
        if (at_ >= stream_.size())
            return false;
        record.type = header(record.first);
        if (!record.rest.empty())
            record.rest.clear();   // keeps its room for the next record
        QByteArrayView data;
        while (at_ + 4 <= stream_.size() && qFromLittleEndian<quint16>(stream_.constData() + at_) == Continue) {
            header(data);
            record.rest.push_back(data);
        }
        return true;
    }
    Pieces pieces(const Record& record) const { return Pieces(record.first, record.rest); }

private:
    quint16 header(QByteArrayView& data) {
        if (at_ + 4 > stream_.size())
            throw Malformed{"a record is cut short"};
        const quint16 type = qFromLittleEndian<quint16>(stream_.constData() + at_);
        const quint16 length = qFromLittleEndian<quint16>(stream_.constData() + at_ + 2);
        if (at_ + 4 + length > stream_.size())
            throw Malformed{"a record runs past the end of its stream"};
        // A record of kind 0 is none the reader uses and is passed over, as
        // some report writers put one among a sheet's records; two empty ones
        // in a row are a stretch of zeros, which no writer leaves where its
        // records go and which leaves the records after it out of step.
        if (Q_UNLIKELY(type == 0 && length == 0) && at_ + 8 <= stream_.size()
            && qFromLittleEndian<quint32>(stream_.constData() + at_ + 4) == 0)
            throw Malformed{"a stretch of zeros where its records should be"};
        // A cell padded past its value is read, but a length one too long
        // looks the same and leaves the next record's header out of step: its
        // kind must then be one the format has, or the file is damaged.
        if (Q_UNLIKELY(padded_)) {
            padded_ = false;
            if (!kindOfTheFormat(type))
                throw Malformed{"a cell longer than its kind is followed by no record the format has"};
        }
        const LowKind kind = type < LowKinds.size() ? LowKinds[type] : LowKind{leastLength(type), false};
        if (Q_UNLIKELY(length < kind.least))
            throw Malformed{"a record is shorter than its kind allows"};
        padded_ = kind.oneValue && length > kind.least;
        data = QByteArrayView(stream_).sliced(at_ + 4, length);
        at_ += 4 + length;
        return type;
    }

    const QByteArray& stream_;
    qsizetype at_;
    bool padded_ = false;   // the record read last holds more than its one value
};

double rkValue(quint32 rk) {
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

QString errorText(quint8 code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// The decoder of the one-byte (or double-byte) texts of an Excel 5.0/95
// workbook in `codePage`; an invalid one when the platform has none for it.
QStringDecoder codePageDecoder(quint16 codePage) {
    static const QHash<int, const char*> names = {
        {367, "US-ASCII"}, {437, "IBM437"}, {737, "IBM737"}, {775, "IBM775"}, {850, "IBM850"}, {852, "IBM852"},
        {855, "IBM855"}, {857, "IBM857"}, {860, "IBM860"}, {861, "IBM861"}, {862, "IBM862"}, {863, "IBM863"},
        {864, "IBM864"}, {865, "IBM865"}, {866, "IBM866"}, {869, "IBM869"}, {874, "windows-874"},
        {932, "Shift_JIS"}, {936, "GBK"}, {949, "windows-949"}, {950, "Big5"}, {1250, "windows-1250"},
        {1251, "windows-1251"}, {1252, "windows-1252"}, {1253, "windows-1253"}, {1254, "windows-1254"},
        {1255, "windows-1255"}, {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"},
        // The Mac code pages of East Asia extend the standard sets they are
        // built on, which the platform decodes; Ukrainian is Cyrillic's later form.
        {10001, "Shift_JIS"}, {10002, "Big5"}, {10003, "EUC-KR"}, {10008, "GB2312"}, {10017, "windows-10007"},
        {32768, "macintosh"}, {32769, "windows-1252"}};
    if (const auto known = names.constFind(codePage); known != names.cend())
        return QStringDecoder(*known);
    // The other Mac code pages under their Windows numbers, where the platform has them.
    if (codePage >= 10000 && codePage <= 10082)
        return QStringDecoder(("windows-" + QByteArray::number(codePage)).constData());
    return QStringDecoder();
}

// The code page of the character set a FONT record declares; 0 for the
// Western, symbol and OEM sets, which name none of their own.
quint16 charsetCodePage(quint8 charset) {
    switch (charset) {
    case 128: return 932;    // Japanese
    case 129: return 949;    // Korean
    case 134: return 936;    // simplified Chinese
    case 136: return 950;    // traditional Chinese
    case 161: return 1253;   // Greek
    case 162: return 1254;   // Turkish
    case 163: return 1258;   // Vietnamese
    case 177: return 1255;   // Hebrew
    case 178: return 1256;   // Arabic
    case 186: return 1257;   // Baltic
    case 204: return 1251;   // Cyrillic
    case 222: return 874;    // Thai
    case 238: return 1250;   // Central European
    default: return 0;
    }
}

struct SheetEntry {
    quint32 offset = 0;
    quint8 kind = 0xFF;   // 0 for a worksheet
    QString name;
    QByteArray eightBitName;   // an Excel 5.0/95 workbook's, undecoded
};

class Workbook {
public:
    Workbook(const QString& path, const QByteArray& stream) : path_(path), stream_(stream) { readGlobals(); }

    // The active worksheet (else the first one), then the others in tab order
    // until `wanted` takes one; the active one when none is taken.
    NamedSheet readWantedSheet(const std::function<bool(const Sheet&)>& wanted) {
        QList<qsizetype> tabs;
        for (qsizetype i = 0; i < sheets_.size(); ++i)
            if (sheets_[i].kind == 0)
                tabs << i;
        if (tabs.isEmpty())
            fail(QStringLiteral("it has no sheet"));
        if (tabs.removeOne(activeTab_))
            tabs.prepend(activeTab_);
        // The shared strings lie in the store of the sheet read: each further
        // sheet starts from them again (a copy made only when a sheet writes texts of its own).
        const Sheet strings = wanted && tabs.size() > 1 ? sheet_ : Sheet();
        NamedSheet active{sheets_[tabs.first()].name, readSheet(sheets_[tabs.first()])};
        if (!wanted || wanted(active.sheet))
            return active;
        for (qsizetype i = 1; i < tabs.size(); ++i) {
            sheet_ = strings;
            awaitingRow_ = -1;
            NamedSheet other{sheets_[tabs[i]].name, readSheet(sheets_[tabs[i]])};
            if (wanted(other.sheet))
                return other;
        }
        return active;
    }

private:
    [[noreturn]] void fail(const QString& why) const { throwDamaged(path_, why); }

    QString eightBit(const QByteArray& bytes) const {
        decoder_.resetState();
        return decoder_(bytes);
    }
    // A string of a cell, a format or a formula's result.
    QString text(Pieces& p) const {
        if (biff8_)
            return p.unicodeString(false);
        return eightBit(p.bytes(p.u16()));
    }

    void readGlobals() {
        Records records(stream_, 0);
        Record record;
        const auto first = [&] {
            try {
                return records.next(record);
            } catch (const Malformed&) {
                return false;
            }
        };
        if (!first())
            fail(QStringLiteral("its workbook stream does not start like one"));
        const quint16 version = record.first.size() >= 2 ? qFromLittleEndian<quint16>(record.first.data()) : 0;
        if (isOlderExcelBof(record.type, version))
            throwOlderExcel(path_);
        if (record.type != Bof || record.first.size() < 2)
            fail(QStringLiteral("its workbook stream does not start like one"));
        // Excel 97 writes 0x0600 and Excel 5.0/95 0x0500. Other writers put
        // versions between them (0x0580); their BOF tells the two apart, as
        // Excel 97's holds 16 bytes and the older one 8.
        if (version == 0x0600)
            biff8_ = true;
        else if (version > 0x0500 && version < 0x0600)
            biff8_ = record.first.size() >= 16;
        else if (version != 0x0500)
            fail(QStringLiteral("it is of a version of the format this program does not read"));
        bool seenWindow = false;
        int depth = 1;
        try {
            while (depth > 0) {
                if (!records.next(record))
                    throw Malformed{"its records end before their last one"};
                if (holdsCell(record.type))
                    throw Malformed{"a record of a sheet's cells among the workbook's own records"};
                try {
                    readGlobal(record, depth, seenWindow);
                } catch (const ShortRecord&) {
                    // What the record held before its end is kept.
                }
            }
        } catch (const Malformed& damage) {
            fail(QStringLiteral("it is damaged before its sheets (%1)").arg(QLatin1String(damage.why)));
        }
        if (sheets_.isEmpty())
            fail(QStringLiteral("it has no sheet"));
        if (!biff8_)
            decodeEightBitTexts();
        // Each cell style to what its number format makes of a number (the
        // workbook's own FORMAT of that id, else the built-in one); each
        // format is told once, however many styles name it.
        QHash<int, quint16> told;
        for (quint16& style : xfFormats_) {
            auto known = told.constFind(style);
            if (known == told.cend()) {
                const auto format = formats_.constFind(style);
                numberFormats_.append(cell::formatOf(style, format != formats_.cend() ? std::optional<QStringView>(*format)
                                                                                      : std::nullopt));
                known = told.insert(style, quint16(numberFormats_.size() - 1));
            }
            style = *known;
        }
    }

    // An Excel 5.0/95 workbook's texts are in the code page its CODEPAGE
    // record names; without one (or with one the platform cannot decode), in
    // that of the first character set its fonts declare, as writers that leave
    // the record out make their fonts the system's; else Western European.
    void decodeEightBitTexts() {
        QStringDecoder decoder = codePage_ ? codePageDecoder(*codePage_) : QStringDecoder();
        if (!decoder.isValid() && fontCodePage_)
            decoder = codePageDecoder(fontCodePage_);
        if (!decoder.isValid())
            decoder = QStringDecoder("windows-1252");
        if (decoder.isValid())
            decoder_ = std::move(decoder);
        for (auto format = eightBitFormats_.cbegin(); format != eightBitFormats_.cend(); ++format)
            formats_.insert(format.key(), eightBit(format.value()));
        for (SheetEntry& entry : sheets_)
            entry.name = eightBit(entry.eightBitName);
    }

    // Styles and sheets are counted by their place, so one cut short still
    // takes its place (a style showing numbers, a sheet that is not chosen).
    void readGlobal(const Record& record, int& depth, bool& seenWindow) {
        Pieces p(record.first, record.rest);
        switch (record.type) {
        case Bof: ++depth; break;
        case Eof: --depth; break;
        case FilePass: throwEncrypted(path_);
        case CodePage:
            if (!biff8_ && !codePage_)
                codePage_ = p.u16();
            break;
        case Font:
            if (!biff8_ && !fontCodePage_) {
                p.skip(12);   // height, options, colour, weight, escapement, underline, family
                fontCodePage_ = charsetCodePage(p.u8());
            }
            break;
        case DateMode: epoch1904_ = p.u16() == 1; break;
        case Window1:
            if (!seenWindow) {
                p.skip(10);
                activeTab_ = p.u16();
                seenWindow = true;
            }
            break;
        case BoundSheet: {
            SheetEntry& entry = sheets_.emplace_back();
            entry.offset = p.u32();
            p.u8();   // visibility
            entry.kind = p.u8();
            if (biff8_)
                entry.name = p.unicodeString(true);
            else
                entry.eightBitName = p.bytes(p.u8());
            break;
        }
        case Xf: {
            quint16& format = xfFormats_.emplace_back(0);
            p.u16();   // font
            format = p.u16();
            break;
        }
        case RecalcId: calculated_ = true; break;
        case Format: {
            // An older workbook's are decoded once its code page is known.
            const quint16 id = p.u16();
            if (biff8_)
                formats_.insert(id, p.unicodeString(false));
            else
                eightBitFormats_.insert(id, p.bytes(p.u8()));
            break;
        }
        case Sst:
            if (biff8_)
                readSharedStrings(p);
            break;
        default: break;
        }
    }

    // The count is a claim: some writers announce more strings than they
    // write. The strings present are read; a cell naming one past them is
    // refused when the sheet is read.
    void readSharedStrings(Pieces& p) {
        p.u32();   // uses in the workbook
        const quint32 unique = p.u32();
        // Every string takes at least three bytes.
        stringEnds_.reserve(std::min<qsizetype>(unique, p.size() / 3) + 1);
        // Their text in UTF-8 takes about as much as in the file; more is
        // taken as it comes.
        sheet_.reserve(0, p.size() + p.size() / 8);
        QString units;
        // The table holds each text once: a second empty one is a stretch of
        // zeros read as strings, and the strings after it are out of step.
        bool emptySeen = false;
        try {
            for (quint32 i = 0; i < unique && !p.atEnd(); ++i) {
                if (i == quint32(MaxLegacyStrings))
                    fail(QStringLiteral("it holds more strings than this program reads"));
                const Sheet::Text text = p.unicodeString(units, sheet_);
                if (text.size == 0 && std::exchange(emptySeen, true))
                    throw Malformed{"its shared strings hold an empty text twice"};
                if (stringEnds_.empty())
                    stringEnds_.push_back(text.offset);
                stringEnds_.push_back(text.offset + text.size);
            }
        } catch (const ShortRecord&) {
            // a string whose length or flags are cut off is not there
        }
    }

    const cell::NumberFormat& formatOf(quint16 xf) const {
        static const cell::NumberFormat General;
        return xf < xfFormats_.size() ? numberFormats_[xfFormats_[xf]] : General;
    }

    Sheet readSheet(const SheetEntry& entry) {
        reading_ = &entry;
        lastRow_ = lastColumn_ = 0;
        try {
            Records records = sheetRecords(entry.offset);
            sheetBytes_ = stream_.size() - entry.offset;
            Record record;
            int depth = 1;
            while (depth > 0) {
                if (!records.next(record))
                    throw Malformed{"its records end before their last one"};
                if (record.type == Bof) {
                    ++depth;   // a chart inside the sheet, up to its own EOF
                } else if (record.type == Eof) {
                    --depth;
                } else if (depth == 1) {
                    Pieces p = records.pieces(record);
                    readCell(record.type, p);
                }
            }
            textNotWritten();
        } catch (const Malformed& damage) {
            failInSheet(QStringLiteral("is damaged %1 (%2)").arg(placeInSheet(), QLatin1String(damage.why)));
        } catch (const ShortRecord&) {
            // A cell without its value would import as a blank.
            failInSheet(QStringLiteral("is damaged %1 (a record is shorter than its contents)").arg(placeInSheet()));
        }
        return std::move(sheet_);
    }

    // The records of the sheet at `offset` after its BOF, which must be a worksheet's.
    Records sheetRecords(quint32 offset) const {
        if (offset >= quint32(stream_.size()))
            failInSheet(QStringLiteral("lies outside the workbook stream"));
        Records records(stream_, offset);
        Record record;
        if (!records.next(record) || record.type != Bof)
            failInSheet(QStringLiteral("does not start like one"));
        Pieces bof = records.pieces(record);
        bof.u16();
        if (bof.u16() != WorksheetKind)
            failInSheet(QStringLiteral("is not a worksheet"));
        return records;
    }

    // A refusal that names the sheet being read.
    [[noreturn]] void failInSheet(const QString& what) const {
        fail(QStringLiteral("its sheet \"%1\"%2%3")
                 .arg(reading_ ? reading_->name : QString(), what.startsWith(QLatin1Char(',')) ? QString() : QStringLiteral(" "), what));
    }
    // Where the damage lies: past the last cell read, which the person can find.
    QString placeInSheet() const {
        if (lastRow_ == 0)
            return QStringLiteral("before its first cell");
        return QStringLiteral("after cell %1").arg(cellReference(lastRow_, lastColumn_));
    }

    void readCell(quint16 type, Pieces& p) {
        // Only a formula's shared or array definition may come between it and its text.
        if (type != StringResult && type != SharedFormula && type != ArrayFormula && type != DataTable)
            textNotWritten();
        switch (type) {
        case LabelSst: {
            const quint16 row = p.u16(), column = p.u16();
            p.u16();
            const quint32 index = p.u32();
            if (qsizetype(index) + 1 >= qsizetype(stringEnds_.size()))
                failInSheet(QStringLiteral(", cell %1, names a shared string that is not there (%2; the workbook holds %3)")
                                .arg(cellReference(row + 1, column + 1))
                                .arg(index)
                                .arg(std::max<qsizetype>(0, qsizetype(stringEnds_.size()) - 1)));
            const quint32 start = stringEnds_[index];
            sheet_.setCell(int(row) + 1, int(column) + 1, Sheet::Text{start, stringEnds_[index + 1] - start});
            placed(row, column);
            break;
        }
        case Number: {
            const quint16 row = p.u16(), column = p.u16(), xf = p.u16();
            putNumber(row, column, p.f64(), xf);
            break;
        }
        case Rk: {
            const quint16 row = p.u16(), column = p.u16(), xf = p.u16();
            putNumber(row, column, rkValue(p.u32()), xf);
            break;
        }
        case MulRk: {
            // Row, first column, six bytes a cell, last column: the cells
            // whole in the record are read up to the last column a sheet has;
            // those past it are dropped, never rounded into the first columns.
            const qsizetype count = std::max<qsizetype>(0, (p.size() - 4) / 6);
            const quint16 row = p.u16();
            const qsizetype first = p.u16();
            for (qsizetype i = 0; i < count && first + i < MaxColumns; ++i) {
                const quint16 xf = p.u16();
                putNumber(row, quint16(first + i), rkValue(p.u32()), xf);
            }
            break;
        }
        case Label:
        case RString: {
            const quint16 row = p.u16(), column = p.u16();
            p.u16();
            put(row, column, text(p));
            break;
        }
        case BoolErr: {
            const quint16 row = p.u16(), column = p.u16();
            p.u16();
            const quint8 value = p.u8();
            if (p.u8())
                putError(row, column, value);
            else
                put(row, column, cell::booleanText(value));
            break;
        }
        case Formula:
        case Formula3:
        case Formula4: readFormula(p); break;
        case StringResult:
            if (awaitingRow_ >= 0) {
                put(quint16(awaitingRow_), awaitingColumn_, text(p));
                awaitingRow_ = -1;
            }
            break;
        case Dimensions: takeRoomForCells(p); break;
        case Sst:
        case BoundSheet:
        case ExtSst: throw Malformed{"a record of the workbook's own among its cells"};
        default: break;
        }
    }

    // A formula's last result; a text one comes in the STRING record after it.
    // Writers that leave the calculation to the spreadsheet put a placeholder
    // there: an empty text, where no spreadsheet program saved the workbook
    // (one says which engine calculated it last), or a 0 marked to be
    // calculated when the workbook opens. Neither is the formula's value.
    void readFormula(Pieces& p) {
        const quint16 row = p.u16(), column = p.u16(), xf = p.u16();
        const QByteArray result = p.bytes(8);
        if (result.size() < 8)
            throw ShortRecord();
        constexpr quint16 CalculateOnOpening = 0x0002;
        const bool toCalculate = p.u16() & CalculateOnOpening;
        if (quint8(result[6]) != 0xFF || quint8(result[7]) != 0xFF) {
            double value;
            std::memcpy(&value, result.constData(), sizeof value);
            if (toCalculate && value == 0)
                putUncalculated(row, column);
            else
                putNumber(row, column, value, xf);
        } else if (result[0] == 0) {
            awaitingRow_ = row;
            awaitingColumn_ = column;
        } else if (result[0] == 1) {
            put(row, column, cell::booleanText(result[2]));
        } else if (result[0] == 2) {
            putError(row, column, quint8(result[2]));
        } else if (result[0] == 3 && (toCalculate || !calculated_)) {
            putUncalculated(row, column);
        }
    }

    // A formula whose result is a text that no STRING record followed: the
    // file does not hold it.
    void textNotWritten() {
        if (awaitingRow_ >= 0)
            putUncalculated(quint16(awaitingRow_), awaitingColumn_);
        awaitingRow_ = -1;
    }

    // The sheet's size is only a claim: the cells are stored as they come, so
    // a sheet may reach its last row and column; beyond any sheet is damage.
    // Room is taken for as many cells as it claims, but no more than its
    // records can hold (a cell takes at least 6 bytes of them). Some writers
    // give an Excel 97 sheet the Excel 95 record, with rows of two bytes.
    void takeRoomForCells(Pieces& p) {
        const bool wideRows = biff8_ && p.size() >= 14;
        const qint64 rows = wideRows ? (p.u32(), qint64(p.u32())) : (p.u16(), qint64(p.u16()));
        p.u16();
        const qint64 columns = p.u16();
        if (rows > MaxRows || columns > MaxColumns)
            fail(QStringLiteral("its sheet is larger than a sheet can be"));
        sheet_.reserve(std::min(rows * columns, qint64(sheetBytes_) / 6), 0);
    }

    // Rows and columns as the records count them, from 0.
    void put(quint16 row, quint16 column, const QString& value) {
        sheet_.setCell(int(row) + 1, int(column) + 1, value);
        placed(row, column);
    }
    void putNumber(quint16 row, quint16 column, double value, quint16 xf) {
        sheet_.setShownNumber(int(row) + 1, int(column) + 1, value, formatOf(xf), epoch1904_);
        placed(row, column);
    }
    void putUncalculated(quint16 row, quint16 column) {
        sheet_.setUncalculated(int(row) + 1, int(column) + 1);
        placed(row, column);
    }
    void placed(quint16 row, quint16 column) {
        lastRow_ = int(row) + 1;
        lastColumn_ = int(column) + 1;
    }
    void putError(quint16 row, quint16 column, quint8 code) {
        put(row, column, errorText(code));
        sheet_.markError(int(row) + 1, int(column) + 1);
    }

    QString path_;
    const QByteArray& stream_;
    bool biff8_ = false;
    bool epoch1904_ = false;
    qsizetype activeTab_ = 0;
    mutable QStringDecoder decoder_{QStringDecoder(QStringDecoder::Latin1)};
    QVector<SheetEntry> sheets_;
    // Each cell style's format id; once the globals are read, the place in
    // numberFormats_ of what that format makes of a number.
    QVector<quint16> xfFormats_;
    QVector<cell::NumberFormat> numberFormats_;
    bool calculated_ = false;   // a spreadsheet program calculated the workbook (RECALCID)
    QHash<int, QString> formats_;
    QHash<int, QByteArray> eightBitFormats_;   // an Excel 5.0/95 workbook's, undecoded
    std::optional<quint16> codePage_;           // of its CODEPAGE record
    quint16 fontCodePage_ = 0;                  // of the first character set its fonts declare
    // The shared strings lie one after another in sheet_'s store: the first
    // one's start, then where each ends.
    std::vector<quint32> stringEnds_;
    Sheet sheet_;
    qsizetype sheetBytes_ = 0;   // from the sheet's start to the stream's end
    const SheetEntry* reading_ = nullptr;   // the sheet being read
    int lastRow_ = 0, lastColumn_ = 0;      // of the last cell read, from 1
    // A formula whose result is text, waiting for the record that holds it (-1: none).
    int awaitingRow_ = -1;
    quint16 awaitingColumn_ = 0;
};

}

Sheet readXls(const QString& path) { return readXls(path, {}).sheet; }

NamedSheet readXls(const QString& path, const std::function<bool(const Sheet&)>& wanted) {
    QFile file(path);
    if (file.size() > MaxLegacyFileBytes)
        throwDamaged(path, QStringLiteral("it is larger than a workbook this program reads"));
    if (!file.open(QIODevice::ReadOnly))
        throwDamaged(path, QStringLiteral("it cannot be opened"));
    QByteArray data = file.read(std::min(file.size(), MaxLegacyFileBytes));
    if (!file.atEnd())   // grown since it was measured
        throwDamaged(path, QStringLiteral("it is larger than a workbook this program reads"));
    file.close();
    std::optional<QByteArray> stream;
    {
        const CompoundFile compound(path, data);
        stream = compound.stream(QStringLiteral("Workbook"));
        if (!stream)
            stream = compound.stream(QStringLiteral("Book"));
        // An encrypted .xlsx travels in a compound document of its own.
        if (!stream && compound.contains(QStringLiteral("EncryptedPackage")))
            throwEncrypted(path);
        // Word's and PowerPoint's older files are compound documents too.
        if (!stream && (compound.contains(QStringLiteral("WordDocument")) || compound.contains(QStringLiteral("PowerPoint Document"))))
            throwOtherKind(path, QStringLiteral("a Word or PowerPoint document"),
                           QStringLiteral("copy its table into a spreadsheet program, save it as an Excel workbook (.xlsx) "
                                          "and import that file"));
    }
    // The stream borrows the file's bytes when they lie in one piece; else it
    // is a copy and the file is let go before the records are read.
    const auto at = [](const char* p) { return quintptr(p); };
    if (stream && (at(stream->constData()) < at(data.constData()) || at(stream->constData()) >= at(data.constData()) + quintptr(data.size())))
        data = QByteArray();
    if (!stream)
        throwDamaged(path, QStringLiteral("it holds no workbook stream"));
    try {
        return Workbook(path, *stream).readWantedSheet(wanted);
    } catch (const ShortRecord&) {   // a record the workbook cannot do without
        throwDamaged(path, QStringLiteral("a record is shorter than its contents"));
    } catch (const Malformed& damage) {
        throwDamaged(path, QLatin1String(damage.why));
    }
}

}
