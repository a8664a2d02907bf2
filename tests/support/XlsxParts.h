#pragma once

// Builds .xlsx packages by hand, part by part, for the shapes of XML our own
// writer never makes; a large part is written piece by piece, so a file that
// inflates to hundreds of megabytes is made without holding them.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace xlsxparts {

inline const char* const Ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                              R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A part: its head, then `repeated` written `times` times, then its tail.
struct Part {
    std::string name;
    std::string head;
    std::string repeated = {};
    long long times = 0;
    std::string tail = {};
};
using Parts = std::vector<Part>;

// Writes the parts in their order (a name may come twice), each with a Zip64
// field unless `zip64` is false; false when the package cannot be written.
inline bool write(const QString& path, const Parts& parts, int level = 6, bool zip64 = true) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    const auto put = [&](const std::string& text) {
        ok = ok && (text.empty() || zipWriteInFileInZip(zip, text.data(), unsigned(text.size())) == ZIP_OK);
    };
    for (const Part& part : parts) {
        ok = ok && zipOpenNewFileInZip64(zip, part.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, zip64 ? 1 : 0) == ZIP_OK;
        put(part.head);
        for (long long i = 0; i < part.times && ok; ++i)
            put(part.repeated);
        put(part.tail);
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The parts of the package `path` in their order, each whole in its head;
// none when it cannot be opened.
inline Parts unpack(const QString& path) {
    Parts parts;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return parts;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        std::string data;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[65536];
            int n = 0;
            while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
                data.append(buffer, size_t(n));
            unzCloseCurrentFile(zip);
        }
        parts.push_back({name, data});
    }
    unzClose(zip);
    return parts;
}

// A package of one sheet whose sheet data is `rows`, with the shared strings
// `strings` (the items inside <sst>), the styles `styles` (the elements inside
// <styleSheet>) and the workbook's elements before <sheets> `workbookHead`.
inline Parts oneSheet(const std::string& rows, const std::string& strings = {}, const std::string& styles = {},
                      const std::string& workbookHead = {}) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    return {
        {"[Content_Types].xml", R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"_rels/.rels", rels + R"(<Relationship Id="rId1" Type=")" + rel + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/_rels/workbook.xml.rels", rels + R"(<Relationship Id="a" Type=")" + rel + R"(worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/workbook.xml", std::string("<workbook ") + Ns + ">" + workbookHead + R"(<sheets><sheet name="S" sheetId="1" r:id="a"/></sheets></workbook>)"},
        {"xl/sharedStrings.xml", std::string("<sst ") + Ns + ">" + strings + "</sst>"},
        {"xl/styles.xml", std::string("<styleSheet ") + Ns + ">" + styles + "</styleSheet>"},
        {"xl/worksheets/sheet1.xml", std::string("<worksheet ") + Ns + "><sheetData>" + rows + "</sheetData></worksheet>"},
    };
}

inline Part* find(Parts& parts, const std::string& name) {
    for (Part& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

// A package of oneSheet as other spreadsheet programs want one: the content
// type of every part, and the workbook's styles and strings found through its
// relationships (our reader also finds them by their usual names).
inline Parts forOtherPrograms(Parts parts) {
    const std::string type = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    find(parts, "[Content_Types].xml")->head =
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType=")" + type + R"(sheet.main+xml"/>)"
        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType=")" + type + R"(worksheet+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType=")" + type + R"(styles+xml"/>)"
        R"(<Override PartName="/xl/sharedStrings.xml" ContentType=")" + type + R"(sharedStrings+xml"/></Types>)";
    find(parts, "xl/_rels/workbook.xml.rels")->head =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="a" Type=")" + rel + R"(worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="b" Type=")" + rel + R"(styles" Target="styles.xml"/>)"
        R"(<Relationship Id="c" Type=")" + rel + R"(sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
    return parts;
}

// `cells` number cells in rows of ten; every `every`-th is written after the
// one that follows it, and after it comes an empty error cell far back in
// row 1. Cell (r, c) holds r * 100 + c.
inline Parts outOfOrderCells(int cells, int every) {
    std::string rows;
    rows.reserve(size_t(cells) * 40);
    const auto ref = [](int index) {
        return std::string(1, char('A' + index % 10)) + std::to_string(index / 10 + 1);
    };
    const auto cell = [&](int index) {
        return "<c r=\"" + ref(index) + "\"><v>" + std::to_string((index / 10 + 1) * 100 + index % 10 + 1) + "</v></c>";
    };
    for (int i = 0; i < cells; ++i) {
        if (i % 10 == 0)
            rows += (i ? "</row><row r=\"" : "<row r=\"") + std::to_string(i / 10 + 1) + "\">";
        if (every > 0 && i % every == every - 1 && i + 1 < cells && (i + 1) % 10 != 0) {
            rows += cell(i + 1) + cell(i) + R"(<c r="B1" t="e"/>)";
            ++i;
        } else {
            rows += cell(i);
        }
    }
    rows += "</row>";
    return oneSheet(rows);
}

// The part `name` of a one-sheet package replaced by its root element and
// `depth` nested elements that never close.
inline Parts nestedDeeply(const std::string& name, long long depth) {
    Parts parts = oneSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    Part* part = find(parts, name);
    const std::string root = part->head.substr(0, part->head.find('>') + 1);
    *part = Part{name, root, "<a>", depth};
    return parts;
}

// One cell of a text of about `bytes` bytes with an "_x000D_" escape near its
// start, the text given as `kind`: "inline", "shared", "date" (t="d"),
// "dated" (a number cell of a date style), "str" or "error".
inline Parts longText(const std::string& kind, long long bytes) {
    const std::string chunk(size_t(std::min(bytes, 1LL << 20)), 'x');
    const long long times = std::max(1LL, bytes / (1LL << 20));
    const std::string text = "ab_x000D_cd";
    if (kind == "shared") {
        Parts parts = oneSheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
        *find(parts, "xl/sharedStrings.xml") = Part{"xl/sharedStrings.xml", std::string("<sst ") + Ns + "><si><t>" + text, chunk, times, "</t></si></sst>"};
        return parts;
    }
    Parts parts = oneSheet({}, {}, R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)");
    const std::string open = kind == "inline" ? R"(<c r="A1" t="inlineStr"><is><t>)"
                             : kind == "date"  ? R"(<c r="A1" t="d"><v>)"
                             : kind == "dated" ? R"(<c r="A1" s="1"><v>)"
                             : kind == "str"   ? R"(<c r="A1" t="str"><v>)"
                                               : R"(<c r="A1" t="e"><v>)";
    const std::string close = kind == "inline" ? "</t></is></c>" : "</v></c>";
    *find(parts, "xl/worksheets/sheet1.xml") = Part{"xl/worksheets/sheet1.xml", std::string("<worksheet ") + Ns + R"(><sheetData><row r="1">)" + open + text,
                                                    chunk, times, close + "</row></sheetData></worksheet>"};
    return parts;
}

// A cell whose start tag holds an attribute of about `bytes` bytes.
inline Parts longAttribute(long long bytes) {
    Parts parts = oneSheet({});
    *find(parts, "xl/worksheets/sheet1.xml") = Part{"xl/worksheets/sheet1.xml", std::string("<worksheet ") + Ns + R"(><sheetData><row r="1"><c r="A1" x=")",
                                                    std::string(1 << 20, 'x'), std::max(1LL, bytes >> 20), R"("><v>1</v></c></row></sheetData></worksheet>)"};
    return parts;
}

// How a package keeps its parts' sizes in its central directory, as writers
// that always write Zip64 do: every size (and with `offsets` every local
// header's offset) only in a Zip64 field, the plain field holding the marker;
// with `zip64End` the directory found through a Zip64 end record. The parts
// named in `unsized` get the marker and no field at all.
struct Zip64Shape {
    bool offsets = false;
    bool zip64End = false;
    std::set<std::string> unsized = {};
};

// Appends a Zip64 end record and its locator for a directory of `count`
// entries and `size` bytes at `directoryAt`.
inline void appendZip64End(QByteArray& out, quint64 count, quint64 size, quint64 directoryAt) {
    const auto put = [&](auto value) {
        char bytes[sizeof value];
        qToLittleEndian(value, bytes);
        out.append(bytes, sizeof value);
    };
    const quint64 zip64EndAt = quint64(out.size());
    put(quint32(0x06064b50));
    put(quint64(44));
    put(quint16(45));
    put(quint16(45));
    put(quint32(0));
    put(quint32(0));
    put(count);
    put(count);
    put(size);
    put(directoryAt);
    put(quint32(0x07064b50));
    put(quint32(0));
    put(zip64EndAt);
    put(quint32(1));
}

// The package `zip` rewritten to that shape; its parts' data stay as they are.
inline QByteArray zip64Directory(const QByteArray& zip, const Zip64Shape& shape) {
    const auto u16 = [&](qsizetype i) { return qFromLittleEndian<quint16>(zip.constData() + i); };
    const auto u32 = [&](qsizetype i) { return qFromLittleEndian<quint32>(zip.constData() + i); };
    const auto put = [](QByteArray& out, auto value) {
        char bytes[sizeof value];
        qToLittleEndian(value, bytes);
        out.append(bytes, sizeof value);
    };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    const quint16 entries = u16(end + 10);
    const qsizetype directoryAt = u32(end + 16);
    QByteArray directory;
    for (qsizetype e = directoryAt, n = 0; n < entries; ++n) {
        const quint16 nameSize = u16(e + 28), extraSize = u16(e + 30), commentSize = u16(e + 32);
        const std::string name(zip.constData() + e + 46, nameSize);
        const quint32 compressed = u32(e + 20), size = u32(e + 24), offset = u32(e + 42);
        QByteArray extra;
        for (qsizetype f = e + 46 + nameSize; f + 4 <= e + 46 + nameSize + extraSize; f += 4 + u16(f + 2))
            if (u16(f) != 0x0001)
                extra.append(zip.mid(f, 4 + u16(f + 2)));
        if (!shape.unsized.count(name)) {
            put(extra, quint16(0x0001));
            put(extra, quint16(shape.offsets ? 24 : 16));
            put(extra, quint64(size));
            put(extra, quint64(compressed));
            if (shape.offsets)
                put(extra, quint64(offset));
        }
        QByteArray head = zip.mid(e, 46);
        qToLittleEndian<quint32>(0xFFFFFFFF, head.data() + 20);
        qToLittleEndian<quint32>(0xFFFFFFFF, head.data() + 24);
        if (shape.offsets)
            qToLittleEndian<quint32>(0xFFFFFFFF, head.data() + 42);
        qToLittleEndian<quint16>(quint16(extra.size()), head.data() + 30);
        directory += head + zip.mid(e + 46, nameSize) + extra + zip.mid(e + 46 + nameSize + extraSize, commentSize);
        e += 46 + nameSize + extraSize + commentSize;
    }
    QByteArray out = zip.left(directoryAt) + directory;
    QByteArray record = zip.mid(end, 22);
    qToLittleEndian<quint32>(quint32(directory.size()), record.data() + 12);
    if (shape.zip64End) {
        appendZip64End(out, entries, quint64(directory.size()), quint64(directoryAt));
        qToLittleEndian<quint16>(0xFFFF, record.data() + 8);
        qToLittleEndian<quint16>(0xFFFF, record.data() + 10);
        qToLittleEndian<quint32>(0xFFFFFFFF, record.data() + 12);
        qToLittleEndian<quint32>(0xFFFFFFFF, record.data() + 16);
    }
    return out + record;
}

// One entry of a package's central directory: its 46 fixed bytes, its name,
// extra block and comment. `claimedComment` (when not -1) is the comment
// length the entry states, to make one that runs past the directory.
struct DirectoryEntry {
    QByteArray head;
    QByteArray name;
    QByteArray extra;
    QByteArray comment;
    int claimedComment = -1;
};

inline std::vector<DirectoryEntry> directoryOf(const QByteArray& zip) {
    const auto u16 = [&](qsizetype i) { return qFromLittleEndian<quint16>(zip.constData() + i); };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    std::vector<DirectoryEntry> entries;
    for (qsizetype e = qFromLittleEndian<quint32>(zip.constData() + end + 16), n = 0; n < u16(end + 10); ++n) {
        const quint16 nameSize = u16(e + 28), extraSize = u16(e + 30), commentSize = u16(e + 32);
        entries.push_back({zip.mid(e, 46), zip.mid(e + 46, nameSize), zip.mid(e + 46 + nameSize, extraSize),
                           zip.mid(e + 46 + nameSize + extraSize, commentSize)});
        e += 46 + nameSize + extraSize + commentSize;
    }
    return entries;
}

// `zip` with its directory made of `entries` and its end record stating
// `count` of them (-1: as many as there are; more than 65,535 through a Zip64
// end record, as writers do).
inline QByteArray withDirectory(const QByteArray& zip, const std::vector<DirectoryEntry>& entries, qint64 count = -1) {
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    const quint32 directoryAt = qFromLittleEndian<quint32>(zip.constData() + end + 16);
    QByteArray out = zip.left(directoryAt);
    for (const DirectoryEntry& e : entries) {
        QByteArray head = e.head;
        qToLittleEndian<quint16>(quint16(e.name.size()), head.data() + 28);
        qToLittleEndian<quint16>(quint16(e.extra.size()), head.data() + 30);
        qToLittleEndian<quint16>(quint16(e.claimedComment >= 0 ? e.claimedComment : e.comment.size()), head.data() + 32);
        out += head + e.name + e.extra + e.comment;
    }
    const quint64 size = quint64(out.size() - directoryAt);
    if (count < 0)
        count = qint64(entries.size());
    QByteArray record = zip.mid(end, 22);
    qToLittleEndian<quint32>(quint32(size), record.data() + 12);
    qToLittleEndian<quint16>(quint16(std::min<qint64>(count, 0xFFFF)), record.data() + 8);
    qToLittleEndian<quint16>(quint16(std::min<qint64>(count, 0xFFFF)), record.data() + 10);
    if (count >= 0xFFFF)
        appendZip64End(out, quint64(count), size, directoryAt);
    return out + record;
}

}
