#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <unzip.h>

namespace wb::detail {

// A zip package as minizip's reader is to see it. The system's minizip takes
// no value from a Zip64 field on a 64-bit build (it compares the 32-bit
// marker with a 64-bit all-ones), so a part whose writer kept its sizes or
// offset only there reads as 4 GiB long and cannot be inflated. This reads the
// central directory first and shows it with every such value that fits in 32
// bits put in its plain field; the rest of the file is read as it is.
class ZipView {
public:
    explicit ZipView(const QString& path);
    ZipView(const ZipView&) = delete;
    ZipView& operator=(const ZipView&) = delete;

    // The package opened through this view; null when minizip cannot open it.
    // The view must outlive it.
    unzFile open();
    // Whether the directory entry of the part (its name in lower case) gives
    // no size, neither in its plain field nor in a Zip64 one.
    bool sizeless(const QString& lowerName) const { return sizeless_.contains(lowerName); }

private:
    void readDirectory();
    void fillZip64Fields();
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
    QSet<QString> sizeless_;
};

}
