#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

// Database files whose layout table (the b-tree rooted in page 1) is written
// byte by byte, as a damaged or crafted backup would hold it.
namespace crafted {

// A page of the layout's b-tree: an inner page points at `children`, the last
// of them its right-most child; a leaf (no children) holds `rows` rows.
struct TreePage {
    std::vector<quint32> children;
    int rows = 0;
};

inline void putBigEndian(char* bytes, qsizetype at, quint32 value, int size) {
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[at + i] = char(value & 0xFF);
}

// Writes `path`: an SQLite file of `count` pages of `pageSize` bytes, page n
// being `page(n)`, with a header that states that size. Cells that point at
// one child share their bytes, and a leaf's rows share one cell, so a page
// holds as many of them as its array of cell offsets has room for. False when
// a page does not fit or the file cannot be written.
inline bool writeLayoutTree(const QString& path, quint32 pageSize, quint32 count,
                            const std::function<TreePage(quint32)>& page) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(qsizetype(pageSize), '\0');
    std::vector<qsizetype> offsets;
    for (quint32 n = 1; n <= count; ++n) {
        block.fill('\0');
        char* bytes = block.data();
        qsizetype node = 0;
        if (n == 1) {
            std::memcpy(bytes, "SQLite format 3", 16);
            putBigEndian(bytes, 16, pageSize == 65536 ? 1 : pageSize, 2);
            bytes[18] = 1;
            bytes[19] = 1;
            bytes[21] = 64;
            bytes[22] = 32;
            bytes[23] = 32;
            putBigEndian(bytes, 24, 1, 4);       // change counter
            putBigEndian(bytes, 28, count, 4);   // pages, valid for that counter (92)
            putBigEndian(bytes, 40, 1, 4);
            putBigEndian(bytes, 44, 4, 4);
            putBigEndian(bytes, 56, 1, 4);
            putBigEndian(bytes, 92, 1, 4);
            putBigEndian(bytes, 96, 3040001, 4);
            node = 100;
        }
        const TreePage p = page(n);
        const bool leaf = p.children.empty();
        const qsizetype cells = leaf ? p.rows : qsizetype(p.children.size()) - 1;
        const qsizetype pointers = node + (leaf ? 8 : 12);
        qsizetype content = pageSize;
        std::map<quint32, qsizetype> cellOf;
        offsets.clear();
        for (qsizetype i = 0; i < cells; ++i) {
            const quint32 child = leaf ? 0 : p.children[size_t(i)];
            if (i > 0 && (leaf || child == p.children[size_t(i - 1)])) {
                offsets.push_back(offsets.back());
                continue;
            }
            auto known = cellOf.find(child);
            if (known == cellOf.end()) {
                if (leaf) {
                    // Payload of one byte, row id 1, the byte.
                    content -= 3;
                    bytes[content] = 1;
                    bytes[content + 1] = 1;
                } else {
                    content -= 5;
                    putBigEndian(bytes, content, child, 4);
                    bytes[content + 4] = 1;   // the key
                }
                known = cellOf.emplace(child, content).first;
            }
            offsets.push_back(known->second);
        }
        if (cells > 65535 || pointers + 2 * cells > content)
            return false;
        for (qsizetype i = 0; i < cells; ++i)
            putBigEndian(bytes, pointers + 2 * i, quint32(offsets[size_t(i)]), 2);
        bytes[node] = char(leaf ? 0x0D : 0x05);
        putBigEndian(bytes, node + 3, quint32(cells), 2);
        putBigEndian(bytes, node + 5, quint32(content == 65536 ? 0 : content), 2);
        if (!leaf)
            putBigEndian(bytes, node + 8, p.children.back(), 4);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// As many cells as an inner page `number` of `pageSize` bytes holds, each a pointer at one child.
inline qsizetype fullInnerPage(quint32 pageSize, quint32 number) {
    return (qsizetype(pageSize) - (number == 1 ? 100 : 0) - 12 - 5) / 2;
}

// A chain of `inner` inner pages, each of whose (as many as fit) pointers
// lead to the next page, the last of them to a leaf of one row.
inline bool writeChainOfFullPages(const QString& path, quint32 pageSize, quint32 inner) {
    return writeLayoutTree(path, pageSize, inner + 1, [&](quint32 n) {
        TreePage p;
        if (n <= inner)
            p.children.assign(size_t(fullInnerPage(pageSize, n) + 1), n + 1);
        else
            p.rows = 1;
        return p;
    });
}

}
