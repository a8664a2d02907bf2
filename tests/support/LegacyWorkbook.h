#pragma once

// Builds Excel 97-2003 (.xls) workbooks of any size byte by byte: one sheet of
// shared strings and numbers, with the cell styles and number formats a test
// asks for, in a compound document of 4096-byte sectors.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace legacy {

inline QByteArray u16(quint32 v) {
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}
inline QByteArray u32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}
inline QByteArray f64(double v) {
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}
inline QByteArray record(quint16 type, const QByteArray& body) { return u16(type) + u16(quint32(body.size())) + body; }

// The characters of a BIFF8 string: one byte each when they all fit, else two.
inline QByteArray characters(const QString& s, bool wide) {
    QByteArray b;
    b.reserve(s.size() * (wide ? 2 : 1));
    for (QChar c : s)
        b += wide ? u16(c.unicode()) : QByteArray(1, char(c.unicode()));
    return b;
}
inline bool needsWide(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

enum : quint16 {
    Bof = 0x0809, Eof = 0x000A, BoundSheet = 0x0085, Window1 = 0x003D, Format = 0x041E, Xf = 0x00E0, Sst = 0x00FC,
    Continue = 0x003C, Dimensions = 0x0200, LabelSst = 0x00FD, Number = 0x0203, BoolErr = 0x0205,
};

// The eight bytes of a formula's last result: a number, or a text (in the
// STRING record after it), a boolean, an error or an empty text.
inline QByteArray numberResult(double value) { return f64(value); }
enum class ResultKind : quint8 { Text = 0, Boolean = 1, Error = 2, EmptyText = 3 };
inline QByteArray otherResult(ResultKind kind, quint8 value = 0) {
    return char(kind) + QByteArray(1, '\0') + char(value) + QByteArray(3, '\0') + u16(0xFFFF);
}

// A record whose body goes on in CONTINUE records, each piece at most 8224 bytes.
inline QByteArray continued(quint16 type, const QList<QByteArray>& pieces) {
    QByteArray out;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        out += record(i == 0 ? type : quint16(Continue), pieces[i]);
    return out;
}

class Workbook {
public:
    // A number format: its id (164 and up) and code; long codes go on in CONTINUE records.
    void addFormat(int id, const QString& code) {
        const bool wide = needsWide(code);
        QList<QByteArray> pieces{u16(quint32(id)) + u16(quint32(code.size())) + char(wide ? 1 : 0)};
        const qsizetype perPiece = wide ? 4000 : 8000;
        for (qsizetype at = 0; at < code.size(); at += perPiece) {
            const QByteArray chars = characters(code.mid(at, perPiece), wide);
            if (at == 0)
                pieces[0] += chars;
            else
                pieces.append(char(wide ? 1 : 0) + chars);
        }
        globals_ += continued(Format, pieces);
    }
    // A cell style showing the number format `formatId`; styles count from 0.
    int addStyle(int formatId) {
        globals_ += record(Xf, u16(0) + u16(quint32(formatId)) + QByteArray(16, '\0'));
        return styles_++;
    }
    // Rows and columns count from 0, as the records have them.
    void text(int row, int column, const QString& s) {
        const bool wide = needsWide(s);
        const QByteArray string = u16(quint32(s.size())) + char(wide ? 1 : 0) + characters(s, wide);
        if (sst_.isEmpty() || sst_.last().size() + string.size() > 8224)
            sst_.append(QByteArray());
        sst_.last() += string;
        tabs_.last().cells += record(LabelSst, cell(row, column, 0) + u32(quint32(strings_++)));
        note(row, column);
    }
    void number(int row, int column, double value, int style = 0) {
        tabs_.last().cells += record(Number, cell(row, column, style) + f64(value));
        note(row, column);
    }

    void boolean(int row, int column, bool value) {
        tabs_.last().cells += record(BoolErr, cell(row, column, 0) + char(value ? 1 : 0) + char(0));
        note(row, column);
    }

    // A cell holding an error value (0x2A: #N/A).
    void error(int row, int column, quint8 code) {
        tabs_.last().cells += record(BoolErr, cell(row, column, 0) + char(code) + char(1));
        note(row, column);
    }

    // A formula (its tokens a lone 0, which no reader here evaluates) with
    // its result and option flags as a writer left them (0x0002: calculate it
    // on opening); a text result's text in a STRING record after it unless
    // it is null.
    void formula(int row, int column, const QByteArray& result, quint16 flags = 0, const QString& text = QString(), int style = 0) {
        constexpr quint16 FormulaRecord = 0x0006, StringRecord = 0x0207;
        tabs_.last().cells += record(FormulaRecord, cell(row, column, style) + result + u16(flags) + u32(0) + u16(3) + char(0x1E) + u16(0));
        if (!text.isNull()) {
            const bool wide = needsWide(text);
            tabs_.last().cells += record(StringRecord, u16(quint32(text.size())) + char(wide ? 1 : 0) + characters(text, wide));
        }
        note(row, column);
    }
    // Says which calculation engine calculated the workbook last, as a
    // spreadsheet program does when it saves one.
    void markCalculated() {
        constexpr quint16 RecalcIdRecord = 0x01C1;
        globals_ += record(RecalcIdRecord, u16(RecalcIdRecord) + u16(0) + u32(124519));
    }

    // The whole file.
    QByteArray file() const { return compound(stream()); }

    // The first sheet is "Sheet"; the cells after this go on a new one of
    // this name (ASCII), the next tab.
    void addSheet(const QString& name) { tabs_.append(Tab{name}); }
    // Renames the sheet the cells go on.
    void nameSheet(const QString& name) { tabs_.last().name = name; }
    // The sheet active when the workbook opens, counted from 0.
    void setActiveTab(int tab) { activeTab_ = tab; }

private:
    static QByteArray cell(int row, int column, int style) {
        return u16(quint32(row)) + u16(quint32(column)) + u16(quint32(style));
    }
    void note(int row, int column) {
        tabs_.last().rows = std::max(tabs_.last().rows, row + 1);
        tabs_.last().columns = std::max(tabs_.last().columns, column + 1);
    }
    static QByteArray bof(int kind) { return record(Bof, u16(0x0600) + u16(quint32(kind)) + QByteArray(12, '\0')); }

    QByteArray stream() const {
        QList<QByteArray> sst = sst_;
        if (sst.isEmpty())
            sst.append(QByteArray());
        sst[0].prepend(u32(quint32(strings_)) + u32(quint32(strings_)));
        QList<QByteArray> sheets;
        for (const Tab& tab : tabs_)
            sheets << bof(0x10)
                          + record(Dimensions, u32(0) + u32(quint32(tab.rows)) + u16(0) + u16(quint32(tab.columns)) + u16(0))
                          + tab.cells + record(Eof, {});
        const auto globals = [&](quint32 sheetAt) {
            QByteArray bound;
            for (qsizetype i = 0; i < tabs_.size(); ++i) {
                bound += record(BoundSheet, u32(sheetAt) + u16(0) + char(tabs_[i].name.size()) + char(0) + tabs_[i].name.toLatin1());
                sheetAt += quint32(sheets[i].size());
            }
            return bof(0x05) + record(Window1, QByteArray(10, '\0') + u16(quint32(activeTab_)) + QByteArray(6, '\0')) + globals_
                   + bound + continued(Sst, sst) + record(Eof, {});
        };
        QByteArray out = globals(quint32(globals(0).size())) + sheets.join();
        // Large enough for ordinary sectors rather than the small-stream area.
        out.append(QByteArray(std::max<qsizetype>(0, 4096 - out.size()), '\0'));
        return out;
    }

    // A compound document of 4096-byte sectors: the sector table first, then
    // the directory, then the stream.
    static QByteArray compound(const QByteArray& stream) {
        constexpr qsizetype S = 4096;
        const quint32 streamSectors = quint32((stream.size() + S - 1) / S);
        quint32 fatSectors = 1;
        while (fatSectors * 1024 < fatSectors + 1 + streamSectors)
            ++fatSectors;
        QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0') + u16(0x3E) + u16(4)
                            + u16(0xFFFE) + u16(12) + u16(6) + QByteArray(6, '\0') + u32(1) + u32(fatSectors)
                            + u32(fatSectors) + u32(0) + u32(4096) + u32(0xFFFFFFFE) + u32(0) + u32(0xFFFFFFFE) + u32(0);
        for (quint32 i = 0; i < 109; ++i)
            header += u32(i < fatSectors ? i : 0xFFFFFFFF);
        header.append(QByteArray(S - header.size(), '\0'));
        QByteArray fat;
        for (quint32 i = 0; i < fatSectors; ++i)
            fat += u32(0xFFFFFFFD);
        fat += u32(0xFFFFFFFE);   // the directory
        const quint32 first = fatSectors + 1;
        for (quint32 i = 0; i < streamSectors; ++i)
            fat += u32(i + 1 < streamSectors ? first + i + 1 : 0xFFFFFFFE);
        while (fat.size() < qsizetype(fatSectors) * S)
            fat += u32(0xFFFFFFFF);
        const auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint64 size) {
            QByteArray e;
            for (QChar ch : name)
                e += u16(ch.unicode());
            e.append(QByteArray(64 - e.size(), '\0'));
            e += u16(name.isEmpty() ? 0 : quint32(name.size() + 1) * 2) + char(type) + char(1) + u32(0xFFFFFFFF)
                 + u32(0xFFFFFFFF) + u32(child);
            e.append(QByteArray(36, '\0'));
            return e + u32(start) + u32(quint32(size)) + u32(quint32(size >> 32));
        };
        QByteArray directory = entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) + entry("Workbook", 2, 0xFFFFFFFF, first, quint64(stream.size()));
        while (directory.size() < S)
            directory += entry("", 0, 0xFFFFFFFF, 0, 0);
        QByteArray body = stream;
        body.append(QByteArray(qsizetype(streamSectors) * S - body.size(), '\0'));
        return header + fat + directory + body;
    }

    struct Tab {
        QString name;
        QByteArray cells = {};
        int rows = 0, columns = 0;
    };
    QByteArray globals_;
    QList<Tab> tabs_{Tab{QStringLiteral("Sheet")}};
    int activeTab_ = 0;
    QList<QByteArray> sst_;
    int strings_ = 0, styles_ = 0;
};

}
