#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <unzip.h>

namespace wb::detail {

// A zip package as minizip's reader is to see it. The system's minizip takes
// no value from a Zip64 field on a 64-bit build (it compares the 32-bit
// marker with a 64-bit all-ones), so a part whose writer kept its sizes or
// offset only there reads as 4 GiB long and cannot be inflated. This reads the
// central directory first, in one pass, and shows it with every such value
// that fits in 32 bits put in its plain field; the rest of the file is read as
// it is. The same pass lists the parts, so that finding one never walks the
// directory again.
class ZipView {
public:
    // A package of more parts than this is no workbook: a real one has a few
    // thousand at the most (a sheet, its relationships, drawings, comments).
    static constexpr qint64 MaxParts = 65535;

    // Throws AppError NotAWorkbook when the directory is damaged, names one
    // part twice (in any case) or lists more than MaxParts parts.
    explicit ZipView(const QString& path);
    ZipView(const ZipView&) = delete;
    ZipView& operator=(const ZipView&) = delete;

    // The package opened through this view; null when minizip cannot open it.
    // The view must outlive it.
    unzFile open();

    struct Part {
        unz64_file_pos position;   // for unzGoToFilePos64
        bool sizeless;             // its entry gives no size, neither plain nor in a Zip64 field
        bool encrypted;            // protected by a password
    };
    // The part of that name in lower case; null when there is none or the
    // directory could not be found (minizip then tells what is wrong).
    const Part* part(const QString& lowerName) const;

private:
    void readDirectory();
    void listParts(qint64 directoryOffset, qint64 count);
    static uLong read(voidpf opaque, voidpf stream, void* buffer, uLong size);
    static voidpf openFile(voidpf opaque, const void* name, int mode);
    static uLong write(voidpf opaque, voidpf stream, const void* buffer, uLong size);
    static ZPOS64_T tell(voidpf opaque, voidpf stream);
    static long seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin);
    static int close(voidpf opaque, voidpf stream);
    static int error(voidpf opaque, voidpf stream);

    QString path_;
    zlib_filefunc64_def file_{};   // the system's own file functions
    qint64 at_ = 0;                // where the central directory lies
    QByteArray directory_;         // as shown: empty when it is shown as it is
    QHash<QString, Part> parts_;
};

}
