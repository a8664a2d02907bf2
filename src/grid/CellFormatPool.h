#pragma once

#include <QString>

#include <vector>

namespace grid {

// One distinct look shared by every cell that refers to it.
struct CellFormatRecord {
    qint32 BackColor = 0;
    qint32 ForeColor = 0;
    QString FontName;
    bool HandPointer = false;
    qint32 UseCount = 0;
    qint16 Image = 0;

    bool sameLook(const CellFormatRecord& other) const {
        return ForeColor == other.ForeColor && BackColor == other.BackColor && HandPointer == other.HandPointer
            && FontName == other.FontName && Image == other.Image;
    }
};

// The attributes a pool entry holds, numbered as the format members number them.
enum CellFormatAttribute : qint32 {
    FormatBackColor = 1,
    FormatForeColor = 4,
    FormatImage = 8,
    FormatFontName = 16,
    FormatHandPointer = 256,
};

// The shared table of cell looks. Interning scans from entry 0 and stops at the
// first equal or the first free entry, so an equal entry beyond a free one is
// not found and the look is written again into the free one; the pool grows ten
// entries at a time and never shrinks until it is reset.
class CellFormatPool {
public:
    static constexpr qint32 MaxUpperIndex = 32767;

    CellFormatPool() { reset(); }

    void reset() { entries_.assign(1, CellFormatRecord()); }
    qint32 upperIndex() const { return qint32(entries_.size()) - 1; }
    const CellFormatRecord& entry(qint32 index) const;

    // The entry of look `look` for a cell that used entry `current` (-1 none):
    // counts moved; error 6 when the pool would pass its largest upper index.
    qint16 intern(const CellFormatRecord& look, qint32 current);
    // A cell that used `index` is gone.
    void release(qint32 index);

private:
    std::vector<CellFormatRecord> entries_;
};

}
