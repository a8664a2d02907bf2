/*
 * Shows long file work in a WorkProgress window. Every update goes through say(), which starts a
 * new stage only when the text or the total changes, then posts the step. say() also writes the
 * share done, in thousandths, to the lock file for waiting desks. The tick callbacks capture this
 * object, so they must not be called once it is gone.
 */
#include "core/ShownFileWork.h"

#include "platform/system/DeskLock.h"

#include <algorithm>

namespace core {

QString wordIndexRows(const QString& table) {
    if (table == QLatin1String("Book"))
        return QStringLiteral("books");
    if (table == QLatin1String("Card"))
        return QStringLiteral("library cards");
    // Any table other than Book or Card is named this way.
    return QStringLiteral("issues and returns");
}

ShownFileWork::ShownFileWork(const QString& title) : progress_(title) {}

void ShownFileWork::file(const QString& fileName, const QString& what) {
    file_ = fileName;
    say(QStringLiteral("%1: %2").arg(fileName, what), 0, 0);
}

schema::IndexFillTicks ShownFileWork::fillTicks() {
    return [this](const schema::WordIndex& index, qint64 done, qint64 total) {
        say(QStringLiteral("%1: %2 indexed for searching").arg(file_, wordIndexRows(index.table)), done, total);
    };
}

schema::CopyTicks ShownFileWork::copyTicks() {
    return [this](qint64 done, qint64 total) {
        constexpr qint64 Mb = 1 << 20;
        // Bytes are counted in whole MB, and the total is at least 1. A 300 MB copy runs from 0 to
        // 300, and a file under 1 MB still gets a range of 1.
        say(QStringLiteral("%1: keeping a copy of it as it was (MB)").arg(file_), done / Mb, std::max<qint64>(1, total / Mb));
    };
}

// This keeps the text that file() last set and changes only the count.
void ShownFileWork::count(qint64 done, qint64 total) { say(what_, done, total); }

// This posts the last step again so the window repaints during a long statement.
void ShownFileWork::tick() { progress_.step(done_); }

void ShownFileWork::say(const QString& what, qint64 done, qint64 total) {
    // A repeated text and total keep the current stage, so only the step moves.
    if (what != what_ || total != total_) {
        what_ = what;
        total_ = total;
        progress_.stage(what, total);
    }
    done_ = done;
    progress_.step(done);
    // The share is clamped to 1000; 3 done of 8 sends 375. A total of 0, as file() sends, sends
    // -1: no share known.
    sys::noteSoleWork(what, total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : -1);
}

}
