#include "platform/workbook/ZipView.h"

#include "platform/workbook/Readers.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace wb::detail {

namespace {

constexpr quint32 Marker = 0xFFFFFFFF;   // "the value is in the Zip64 field"
constexpr quint32 EndSignature = 0x06054b50, Zip64EndSignature = 0x06064b50, Zip64LocatorSignature = 0x07064b50,
                  EntrySignature = 0x02014b50;
constexpr qsizetype EndSize = 22, LocatorSize = 20, Zip64EndSize = 56, CentralEntrySize = 46;
// The end record's comment is at most this long, so the record lies within the last EndSize + this.
constexpr qsizetype MaxComment = 65535;

template <typename T>
T at(const QByteArray& bytes, qsizetype i) {
    return qFromLittleEndian<T>(bytes.constData() + i);
}

QByteArray readAt(QFile& file, qint64 offset, qint64 size) {
    if (offset < 0 || size < 0 || !file.seek(offset))
        return {};
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

}

ZipView::ZipView(const QString& path) : path_(path) {
    fill_fopen64_filefunc(&file_);
    readDirectory();
}

// Finds the central directory as minizip does (the last end record, and the
// Zip64 one its locator names) and lists its parts. A package whose directory
// cannot be found is shown as it is, and minizip tells what is wrong with it.
void ZipView::readDirectory() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    const qint64 tailAt = std::max<qint64>(0, size - (EndSize + MaxComment + LocatorSize));
    const QByteArray tail = readAt(file, tailAt, size - tailAt);
    qsizetype end = tail.size() - EndSize;
    while (end >= 0 && at<quint32>(tail, end) != EndSignature)
        --end;
    if (end < 0)
        return;
    qint64 directorySize = at<quint32>(tail, end + 12);
    qint64 directoryOffset = at<quint32>(tail, end + 16);   // as the package states it
    qint64 count = at<quint16>(tail, end + 10);
    qint64 recordAt = tailAt + end;   // the directory ends where this record starts
    if (end >= LocatorSize && at<quint32>(tail, end - LocatorSize) == Zip64LocatorSignature) {
        const qint64 zip64EndAt = qint64(at<quint64>(tail, end - LocatorSize + 8));
        const QByteArray zip64End = readAt(file, zip64EndAt, Zip64EndSize);
        if (zip64End.isEmpty() || at<quint32>(zip64End, 0) != Zip64EndSignature)
            return;
        count = qint64(std::min<quint64>(at<quint64>(zip64End, 32), quint64(MaxParts) + 1));
        directorySize = qint64(std::min<quint64>(at<quint64>(zip64End, 40), quint64(MaxPackageBytes)));
        directoryOffset = qint64(std::min<quint64>(at<quint64>(zip64End, 48), quint64(MaxPackageBytes)));
        recordAt = zip64EndAt;
    }
    // A workbook's directory takes a few hundred bytes a part: a much larger one is no workbook's.
    if (count > MaxParts || directorySize > MaxPartBytes)
        throwDamaged(path_, QStringLiteral("it lists more parts than any workbook has (at most %1)").arg(MaxParts));
    if (recordAt - directorySize < 0)
        return;
    at_ = recordAt - directorySize;
    directory_ = readAt(file, at_, directorySize);
    if (directory_.size() != directorySize)
        return;
    listParts(directoryOffset, count);
}

void ZipView::listParts(qint64 directoryOffset, qint64 count) {
    const auto damaged = [&] { throwDamaged(path_, QStringLiteral("its list of parts is damaged")); };
    bool changed = false;
    qsizetype entry = 0;
    for (qint64 number = 0; number < count; ++number) {
        if (entry + CentralEntrySize > directory_.size() || at<quint32>(directory_, entry) != EntrySignature)
            damaged();
        const qsizetype nameSize = at<quint16>(directory_, entry + 28), extraSize = at<quint16>(directory_, entry + 30),
                        commentSize = at<quint16>(directory_, entry + 32);
        const qsizetype extra = entry + CentralEntrySize + nameSize, next = extra + extraSize + commentSize;
        if (next > directory_.size())
            damaged();
        // The Zip64 field holds, in this order, those of the uncompressed
        // size, compressed size and offset whose plain field is the marker.
        bool sized = at<quint32>(directory_, entry + 24) != Marker;
        for (qsizetype field = extra; field + 4 <= extra + extraSize;) {
            const quint16 id = at<quint16>(directory_, field), size = at<quint16>(directory_, field + 2);
            if (id == 0x0001) {
                qsizetype value = field + 4;
                for (const qsizetype plain : {entry + 24, entry + 20, entry + 42}) {
                    if (at<quint32>(directory_, plain) != Marker)
                        continue;
                    if (value + 8 > field + 4 + size || value + 8 > extra + extraSize)
                        break;
                    const quint64 wide = at<quint64>(directory_, value);
                    value += 8;
                    sized = sized || plain == entry + 24;
                    // Larger values stay marked: such a part is larger than any workbook.
                    if (wide < Marker) {
                        qToLittleEndian<quint32>(quint32(wide), directory_.data() + plain);
                        changed = true;
                    }
                }
            }
            field += 4 + size;
        }
        const QString name = QString::fromUtf8(directory_.constData() + entry + CentralEntrySize, nameSize).toLower();
        // A folder is no part. Names are looked up without regard to case, so a
        // package holding one part twice is damaged, whichever copy a reader would take.
        if (!name.endsWith(QLatin1Char('/'))) {
            if (parts_.contains(name))
                throwDamaged(path_, QStringLiteral("it holds the part %1 twice").arg(name));
            const bool encrypted = at<quint16>(directory_, entry + 8) & 0x0001;
            parts_.insert(name, Part{{ZPOS64_T(directoryOffset + entry), ZPOS64_T(number)}, !sized, encrypted});
        }
        entry = next;
    }
    if (!changed)
        directory_.clear();
}

const ZipView::Part* ZipView::part(const QString& lowerName) const {
    const auto it = parts_.constFind(lowerName);
    return it == parts_.constEnd() ? nullptr : &*it;
}

unzFile ZipView::open() {
    zlib_filefunc64_def shown = file_;
    shown.opaque = this;
    shown.zopen64_file = openFile;
    shown.zread_file = read;
    shown.zwrite_file = write;
    shown.ztell64_file = tell;
    shown.zseek64_file = seek;
    shown.zclose_file = close;
    shown.zerror_file = error;
    return unzOpen2_64(QFile::encodeName(path_).constData(), &shown);
}

uLong ZipView::read(voidpf opaque, voidpf stream, void* buffer, uLong size) {
    auto* view = static_cast<ZipView*>(opaque);
    const qint64 from = qint64(view->file_.ztell64_file(view->file_.opaque, stream));
    const uLong got = view->file_.zread_file(view->file_.opaque, stream, buffer, size);
    // The part of what was read that lies in the directory comes from the shown one.
    const qint64 first = std::max(from, view->at_), last = std::min(from + qint64(got), view->at_ + view->directory_.size());
    if (first < last)
        std::memcpy(static_cast<char*>(buffer) + (first - from), view->directory_.constData() + (first - view->at_), size_t(last - first));
    return got;
}

voidpf ZipView::openFile(voidpf opaque, const void* name, int mode) {
    auto* view = static_cast<ZipView*>(opaque);
    return view->file_.zopen64_file(view->file_.opaque, name, mode);
}
uLong ZipView::write(voidpf opaque, voidpf stream, const void* buffer, uLong size) {
    auto* view = static_cast<ZipView*>(opaque);
    return view->file_.zwrite_file(view->file_.opaque, stream, buffer, size);
}
ZPOS64_T ZipView::tell(voidpf opaque, voidpf stream) {
    auto* view = static_cast<ZipView*>(opaque);
    return view->file_.ztell64_file(view->file_.opaque, stream);
}
long ZipView::seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin) {
    auto* view = static_cast<ZipView*>(opaque);
    return view->file_.zseek64_file(view->file_.opaque, stream, offset, origin);
}
int ZipView::close(voidpf opaque, voidpf stream) {
    auto* view = static_cast<ZipView*>(opaque);
    return view->file_.zclose_file(view->file_.opaque, stream);
}
int ZipView::error(voidpf opaque, voidpf stream) {
    auto* view = static_cast<ZipView*>(opaque);
    return view->file_.zerror_file(view->file_.opaque, stream);
}

}
