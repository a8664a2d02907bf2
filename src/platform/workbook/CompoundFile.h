#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

#include <optional>

namespace wb::detail {

// The streams of a compound document (the container of Excel 97-2003
// workbooks). Every sector number, chain and size is checked against the file
// before use, and a chain that loops is refused, so a damaged or crafted file
// ends in the workbook error naming it rather than in a read outside the data.
class CompoundFile {
public:
    // `path` only names the file in errors; `data` is the whole file.
    CompoundFile(const QString& path, const QByteArray& data);

    // The bytes of the stream `name` in the root storage (the name is compared
    // without regard to case); nothing when there is no such stream. A stream
    // may borrow the file's bytes: keep `data` alive while it is read.
    std::optional<QByteArray> stream(const QString& name) const;
    // Whether the root storage holds a stream `name`, without reading it.
    bool contains(const QString& name) const { return find(name) != nullptr; }

private:
    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 left = 0, right = 0, child = 0, start = 0;
        quint64 size = 0;
    };

    [[noreturn]] void fail(const QString& why) const;
    quint32 u32(qsizetype offset) const;
    // Bytes of sector `id` present in the file (the last one may be cut short).
    QByteArrayView sector(quint32 id) const;
    QVector<quint32> chain(quint32 start, const QVector<quint32>& table, qsizetype limit, const char* what) const;
    // The stream's bytes; one whose chain ends before its size is refused,
    // or with `whatIsThere` read as far as the chain goes.
    QByteArray readRegular(quint32 start, quint64 size, const char* what, bool whatIsThere = false) const;
    QByteArray readMini(quint32 start, quint64 size) const;
    const Entry* find(const QString& name) const;
    void readFat();
    void readDirectory();

    QString path_;
    QByteArray data_;
    int sectorShift_ = 9;
    qsizetype sectorSize_ = 512;
    qsizetype sectorCount_ = 0;   // whole or partial sectors present after the header
    quint32 miniCutoff_ = 4096;
    QVector<quint32> fat_;
    QVector<quint32> miniFat_;
    QByteArray miniStream_;
    QVector<Entry> entries_;
};

}
