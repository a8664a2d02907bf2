/*
 * Keeps a pool of cell formats with use counts, so cells with the same look share one index.
 * intern finds or places a look and moves one use from the cell's current index to it; release
 * drops a use without going below zero.
 */
#include "grid/CellFormatPool.h"

#include "grid/GridError.h"

namespace grid {

const CellFormatRecord& CellFormatPool::entry(qint32 index) const {
    if (index < 0 || index > upperIndex())
        throw GridError(gerr::OutOfRange);
    return entries_[size_t(index)];
}

qint16 CellFormatPool::intern(const CellFormatRecord& look, qint32 current) {
    qint32 found = -1;
    qint32 freeSlot = -1;
    // Stops at whichever comes first, a slot with the same look or an unused one, so a free slot
    // lying before a matching one is reused.
    for (qint32 i = 0; i <= upperIndex(); ++i) {
        const CellFormatRecord& e = entries_[size_t(i)];
        if (e.sameLook(look)) {
            found = i;
            break;
        }
        if (e.UseCount == 0) {
            freeSlot = i;
            break;
        }
    }
    if (found < 0) {
        if (freeSlot < 0) {
            const qint32 upper = upperIndex();
            // Grows ten slots at a time: with an upper index of 9 the pool is resized to 20
            // entries and slot 10 is taken.
            if (upper + 10 > MaxUpperIndex)
                throw GridError(gerr::Overflow);
            freeSlot = upper + 1;
            entries_.resize(size_t(upper) + 11);
        }
        CellFormatRecord& e = entries_[size_t(freeSlot)];
        // Copies the look but keeps the slot's own count, which the step below then raises.
        const qint32 uses = e.UseCount;
        e = look;
        e.UseCount = uses;
        found = freeSlot;
    }
    // Interning a cell's own look again leaves every count as it was.
    if (found != current) {
        ++entries_[size_t(found)].UseCount;
        if (current >= 0 && current <= upperIndex())
            --entries_[size_t(current)].UseCount;
    }
    return qint16(found);
}

void CellFormatPool::release(qint32 index) {
    if (index >= 0 && index <= upperIndex() && entries_[size_t(index)].UseCount > 0)
        --entries_[size_t(index)].UseCount;
}

}
