/*
 * Reads the streams of a compound document that is held whole in memory. The constructor checks
 * the header and works out the sector size and count. It then builds the sector table (readFat)
 * and after that the directory, the small-stream container and the small sector table
 * (readDirectory); this order is needed because the directory is reached through the sector table.
 * stream() looks up an entry through the root's sibling tree and reads it through readMini or
 * readRegular. Both follow chains that chain() checks for range and loops, and any inconsistency
 * goes to fail(), which does not return.
 */
#include "platform/workbook/CompoundFile.h"

#include "platform/workbook/Readers.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace wb::detail {

namespace {

// EndOfChain ends a sector chain; NoStream marks an absent sibling or child, and fills
// sector-table entries for bytes missing from a cut-short sector.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr qsizetype HeaderSize = 512;
constexpr qsizetype EntrySize = 128;
constexpr qsizetype MiniSectorSize = 64;
// The header lists the first 109 sector-table sectors itself, 4 bytes each from offset 0x4C.
constexpr int HeaderFatEntries = 109;
constexpr quint8 StreamEntry = 2;
constexpr quint8 RootEntry = 5;
// A workbook holds a handful of streams; no real one comes near this.
constexpr qsizetype MaxEntries = 65536;

}

CompoundFile::CompoundFile(const QString& path, const QByteArray& data) : path_(path), data_(data) {
    // The file must hold at least a full header and begin with the compound document signature.
    if (data_.size() < HeaderSize || !data_.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        fail(QStringLiteral("it is too short for an Excel 97-2003 workbook"));
    const auto u16 = [&](qsizetype offset) { return qFromLittleEndian<quint16>(data_.constData() + offset); };
    // The byte order mark (0x1C) is not checked: the format is little-endian
    // whatever it says, and files stating another order read as such elsewhere.
    sectorShift_ = u16(0x1E);
    // Only 512-byte (shift 9) and 4096-byte (shift 12) sectors are accepted, and the small-sector
    // shift at 0x20 must be 6, matching MiniSectorSize.
    if ((sectorShift_ != 9 && sectorShift_ != 12) || u16(0x20) != 6)
        fail(QStringLiteral("its compound document header is damaged"));
    sectorSize_ = qsizetype(1) << sectorShift_;
    if (data_.size() <= sectorSize_)
        fail(QStringLiteral("it holds no sectors"));
    // Counts the sectors after the first sector-sized block, rounding up so that a cut-short last
    // sector still counts: with 512-byte sectors a 1300-byte file gives (788 + 511) / 512 = 2.
    sectorCount_ = (data_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_;
    // Streams smaller than this many bytes live in the small-stream container.
    miniCutoff_ = u32(0x38);
    readFat();
    readDirectory();
}

void CompoundFile::fail(const QString& why) const { throwDamaged(path_, why); }

quint32 CompoundFile::u32(qsizetype offset) const { return qFromLittleEndian<quint32>(data_.constData() + offset); }

QByteArrayView CompoundFile::sector(quint32 id) const {
    if (id >= quint32(sectorCount_))
        fail(QStringLiteral("a sector index is out of range"));
    // Sector ids count from the end of the first sector-sized block: with 512-byte sectors, id 3
    // starts at byte 2048.
    const qsizetype start = (qsizetype(id) + 1) * sectorSize_;
    return QByteArrayView(data_).sliced(start, std::min(sectorSize_, data_.size() - start));
}

void CompoundFile::readFat() {
    const quint32 fatSectors = u32(0x2C);
    // At least one sector-table sector is required, and never more than there are sectors present.
    if (fatSectors == 0 || fatSectors > quint32(sectorCount_))
        fail(QStringLiteral("its sector table has a bad size"));
    QVector<quint32> fatIds;
    fatIds.reserve(fatSectors);
    for (int i = 0; i < HeaderFatEntries && quint32(fatIds.size()) < fatSectors; ++i)
        fatIds.append(u32(0x4C + 4 * i));
    // Sectors past the first 109 are listed in a chain of their own.
    const qsizetype perSector = sectorSize_ / 4 - 1;
    std::vector<bool> seen(sectorCount_);
    quint32 next = u32(0x44);
    while (quint32(fatIds.size()) < fatSectors) {
        if (next >= quint32(sectorCount_))
            fail(QStringLiteral("its sector table is incomplete"));
        if (seen[next])
            fail(QStringLiteral("its sector table chain loops"));
        seen[next] = true;
        const QByteArrayView s = sector(next);
        // A cut-short sector cannot hold the full list and the next link, so it is refused.
        if (s.size() < sectorSize_)
            fail(QStringLiteral("its sector table is incomplete"));
        for (qsizetype i = 0; i < perSector && quint32(fatIds.size()) < fatSectors; ++i)
            fatIds.append(qFromLittleEndian<quint32>(s.data() + 4 * i));
        next = qFromLittleEndian<quint32>(s.data() + 4 * perSector);
    }
    // Entries past the last sector of the file name nothing that can be read.
    fat_.reserve(sectorCount_);
    for (quint32 id : fatIds) {
        const QByteArrayView s = sector(id);
        // Each listed sector adds sectorSize / 4 entries, stopping once fat_ has one entry per
        // sector present, so any id that chain() accepts also names a sector.
        for (qsizetype i = 0; i + 4 <= sectorSize_ && fat_.size() < sectorCount_; i += 4)
            fat_.append(i + 4 <= s.size() ? qFromLittleEndian<quint32>(s.data() + i) : NoStream);
    }
}

QVector<quint32> CompoundFile::chain(quint32 start, const QVector<quint32>& table, qsizetype limit, const char* what) const {
    QVector<quint32> ids;
    // Valid ids are below both the limit and the table size, so each id can index the table and
    // name a sector; seen refuses an id met twice. A start of EndOfChain gives an empty list.
    std::vector<bool> seen(std::min(limit, table.size()));
    for (quint32 id = start; id != EndOfChain; id = table[id]) {
        if (id >= seen.size())
            fail(QStringLiteral("a sector index of its %1 is out of range").arg(QLatin1String(what)));
        if (seen[id])
            fail(QStringLiteral("the sector chain of its %1 loops").arg(QLatin1String(what)));
        seen[id] = true;
        ids.append(id);
    }
    return ids;
}

QByteArray CompoundFile::readRegular(quint32 start, quint64 size, const char* what, bool whatIsThere) const {
    if (size == 0)
        return {};
    // The container (whatIsThere) is capped at the file's size; any other stream this large is
    // refused.
    if (size > quint64(data_.size())) {
        if (!whatIsThere)
            fail(QStringLiteral("its %1 is larger than the file").arg(QLatin1String(what)));
        size = quint64(data_.size());
    }
    const QVector<quint32> ids = chain(start, fat_, sectorCount_, what);
    // Sectors that follow one another in the file, as writers lay out a
    // stream, are lent rather than copied.
    const quint64 needed = (size + quint64(sectorSize_) - 1) / quint64(sectorSize_);
    // Since size is not zero, needed is at least 1, so ids[0] exists here. When ids run on like 7,
    // 8, 9, the bytes are returned as a view on data_.
    if (quint64(ids.size()) >= needed) {
        bool adjacent = true;
        for (quint64 i = 1; adjacent && i < needed; ++i)
            adjacent = ids[qsizetype(i)] == ids[0] + i;
        const quint64 first = (quint64(ids[0]) + 1) * quint64(sectorSize_);
        if (adjacent && first + size <= quint64(data_.size()))
            return QByteArray::fromRawData(data_.constData() + first, qsizetype(size));
    }
    QByteArray out;
    out.reserve(qsizetype(size));
    // Otherwise the bytes are copied sector by sector, taking only what is still needed from the
    // last one.
    for (quint32 id : ids) {
        if (quint64(out.size()) >= size)
            break;
        const QByteArrayView s = sector(id);
        out.append(s.first(qsizetype(std::min<quint64>(quint64(s.size()), size - quint64(out.size())))));
    }
    // A chain that runs out early is refused unless whatIsThere, which returns the shorter bytes.
    if (quint64(out.size()) < size && !whatIsThere)
        fail(QStringLiteral("its %1 is shorter than it says").arg(QLatin1String(what)));
    return out;
}

QByteArray CompoundFile::readMini(quint32 start, quint64 size) const {
    if (size == 0)
        return {};
    if (size > quint64(miniStream_.size()))
        fail(QStringLiteral("a small stream is larger than the room for it"));
    // Rounds up: a 200-byte container holds 4 small sectors, the last of 8 bytes.
    const qsizetype miniSectors = (miniStream_.size() + MiniSectorSize - 1) / MiniSectorSize;
    const QVector<quint32> ids = chain(start, miniFat_, miniSectors, "small streams");
    QByteArray out;
    out.reserve(qsizetype(size));
    for (quint32 id : ids) {
        if (quint64(out.size()) >= size)
            break;
        const qsizetype at = qsizetype(id) * MiniSectorSize;
        // Takes the least of a small sector, what the container has left at `at`, and what the
        // stream still needs.
        const qsizetype n = std::min({MiniSectorSize, miniStream_.size() - at, qsizetype(size) - out.size()});
        out.append(miniStream_.constData() + at, n);
    }
    if (quint64(out.size()) < size)
        fail(QStringLiteral("a small stream is shorter than it says"));
    return out;
}

void CompoundFile::readDirectory() {
    QByteArray directory;
    // Gathers the directory sectors along their chain, stopping with an error once they exceed
    // MaxEntries entries.
    for (quint32 id : chain(u32(0x30), fat_, sectorCount_, "directory")) {
        directory.append(sector(id));
        if (directory.size() > MaxEntries * EntrySize)
            fail(QStringLiteral("its directory is larger than this program reads"));
    }
    const bool wideSizes = sectorShift_ == 12;   // version 3 files keep only 32 bits of a size
    // Reads whole 128-byte entries; a shorter remainder is ignored.
    for (qsizetype at = 0; at + EntrySize <= directory.size(); at += EntrySize) {
        const char* e = directory.constData() + at;
        Entry entry;
        const quint16 nameBytes = qFromLittleEndian<quint16>(e + 0x40);
        // The length at 0x40 counts bytes, including a final zero character: 18 bytes give 8
        // characters. Odd lengths, lengths under 2 and lengths over 64 leave the name empty.
        if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0) {
            entry.name.resize(nameBytes / 2 - 1);
            for (int i = 0; i < entry.name.size(); ++i)
                entry.name[i] = QChar(qFromLittleEndian<quint16>(e + 2 * i));
        }
        entry.type = quint8(e[0x42]);
        entry.left = qFromLittleEndian<quint32>(e + 0x44);
        entry.right = qFromLittleEndian<quint32>(e + 0x48);
        entry.child = qFromLittleEndian<quint32>(e + 0x4C);
        entry.start = qFromLittleEndian<quint32>(e + 0x74);
        entry.size = wideSizes ? qFromLittleEndian<quint64>(e + 0x78) : qFromLittleEndian<quint32>(e + 0x78);
        entries_.append(entry);
    }
    // Entry 0 must be the root, which find() starts from.
    if (entries_.isEmpty() || entries_[0].type != RootEntry)
        fail(QStringLiteral("its directory has no root"));
    const Entry& root = entries_[0];
    // Some writers give the small streams' container a size beyond its
    // sectors; the small streams that lie in them read all the same.
    miniStream_ = readRegular(root.start, root.size, "small stream container", true);
    // With no small-sector-table sectors, miniFat_ stays empty, so any small stream whose chain
    // does not start at EndOfChain fails as out of range.
    if (u32(0x40) > 0) {
        QByteArray table;
        for (quint32 id : chain(u32(0x3C), fat_, sectorCount_, "small sector table"))
            table.append(sector(id));
        miniFat_.reserve(table.size() / 4);
        for (qsizetype i = 0; i + 4 <= table.size(); i += 4)
            miniFat_.append(qFromLittleEndian<quint32>(table.constData() + i));
    }
}

std::optional<QByteArray> CompoundFile::stream(const QString& name) const {
    const Entry* e = find(name);
    if (!e)
        return std::nullopt;
    // With a cutoff of 4096, a 3000-byte stream is read from the small-stream container and a
    // 5000-byte one from regular sectors.
    return e->size < miniCutoff_ ? readMini(e->start, e->size) : readRegular(e->start, e->size, "workbook stream");
}

const CompoundFile::Entry* CompoundFile::find(const QString& name) const {
    // The root's children form a tree through their left and right siblings.
    std::vector<bool> seen(entries_.size());
    // Depth-first through a stack of left and right siblings only; children of other entries are
    // never followed, so only the root storage is searched, and the first stream entry whose name
    // matches wins.
    QVector<quint32> pending{entries_[0].child};
    while (!pending.isEmpty()) {
        const quint32 id = pending.takeLast();
        if (id == NoStream)
            continue;
        if (id >= quint32(entries_.size()))
            fail(QStringLiteral("its directory points outside itself"));
        if (seen[id])
            fail(QStringLiteral("its directory loops"));
        seen[id] = true;
        const Entry& e = entries_[id];
        pending.append(e.left);
        pending.append(e.right);
        if (e.type == StreamEntry && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

}
