/*
 * Counts the pages SQLite reads from a database file during a check, through a VFS that wraps the
 * system's default one. Each CheckReads registers its shared Counts under a numeric id, and uri()
 * puts that id in the file's URI, so that countedOpen can find the Counts when SQLite opens that
 * main database file. Every successful read then passes to Counts::read. The first read of a page
 * records which b-tree owns it and how many rows a leaf holds; later reads advance the Rows or
 * Words count. start() must run before any read counts, startWords() switches to the word-index
 * part, and share() reports progress from any thread.
 */
#include "platform/db/CheckReads.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <unistd.h>

namespace db {

// Progress counters are atomics so share() can read them while the checking thread writes them.
// The tables below them are touched only by the reading thread.
struct CheckReads::Counts {
    // Read from any thread.
    std::atomic<int> part{int(Part::Waiting)};
    // Set by start(); it is the total reported for the Pages part.
    std::atomic<qint64> pageCount{0};
    std::atomic<qint64> walked{0};
    std::atomic<qint64> entries{0};     // rows, and an index entry for each index of each
    std::atomic<qint64> checked{0};
    std::atomic<qint64> wordPages{0};   // reads of pages the word indexes' checks make
    std::atomic<qint64> wordPagesRead{0};

    // The reading thread's alone.
    int pageSize = 0;
    std::vector<Tree> trees;
    std::unordered_map<qint64, int> treeOfRoot;
    std::vector<qint32> owner;   // the tree the walk found each page in; -1: none
    // One byte of Mark bits per page, indexed by page number. Pages are numbered from 1, so slot 0
    // is never used.
    std::vector<quint8> marks;
    // The index into trees of the b-tree the walk is in now; it stays -1 until the walk meets a
    // known root.
    int current = -1;

    // Walked marks a page's first read. RowsCounted means its rows were added to checked.
    // WordsOnce and WordsTwice record how many of its re-reads the Words part has counted.
    enum Mark : quint8 { Walked = 1, RowsCounted = 2, WordsOnce = 4, WordsTwice = 8 };

    void read(sqlite3_int64 offset, int amount, const unsigned char* data);
};

// Only whole, page-aligned reads count; header fragments and reads of any other size are ignored.
// With pageSize 4096, a read at offset 8192 is page 3.
void CheckReads::Counts::read(sqlite3_int64 offset, int amount, const unsigned char* data) {
    const int now = part.load(std::memory_order_relaxed);
    if (now == int(Part::Waiting) || amount != pageSize || pageSize <= 0 || offset % pageSize != 0)
        return;
    const qint64 page = offset / pageSize + 1;
    // Pages beyond the pageCount given to start() have no slot and are ignored.
    if (page > qint64(marks.size()) - 1)
        return;
    // A b-tree page begins with its type and, three bytes on, its count of
    // cells; the first page after the file's header.
    const unsigned char* head = data + (page == 1 ? 100 : 0);
    // 0x0d marks a table leaf and 0x0a an index leaf; interior pages give no rows. The cell count
    // is capped at a quarter of the page size (1024 for 4096-byte pages), so a damaged header
    // cannot inflate the totals.
    const bool leaf = head[0] == 0x0d || head[0] == 0x0a;
    const qint64 cells = leaf ? std::min<qint64>(head[3] << 8 | head[4], pageSize / 4) : 0;
    quint8& mark = marks[std::size_t(page)];
    if ((mark & Walked) == 0) {
        mark |= Walked;
        // A page first read outside the walk is marked, but owned by no tree, so none of its later
        // reads count either.
        if (now != int(Part::Pages))
            return;   // not met by the walk: of no tree known
        // The walk goes through one b-tree after another, each from its root down.
        if (const auto root = treeOfRoot.find(page); root != treeOfRoot.end())
            current = root->second;
        owner[std::size_t(page)] = current;
        walked.fetch_add(1, std::memory_order_relaxed);
        if (current >= 0) {
            const Tree& tree = trees[std::size_t(current)];
            if (tree.table)
                entries.fetch_add(cells * (1 + tree.indexes), std::memory_order_relaxed);
            // Each walked page of the tree, leaf or interior, adds its tree's wordReads to the
            // Words total.
            wordPages.fetch_add(tree.wordReads, std::memory_order_relaxed);
        }
        return;
    }
    // A page read again: the walk is over, the rows are being gone through.
    if (now == int(Part::Pages))
        part.store(int(Part::Rows), std::memory_order_relaxed);
    const qint32 tree = owner[std::size_t(page)];
    if (tree < 0)
        return;
    const Tree& of = trees[std::size_t(tree)];
    // Outside the Words part, each table leaf adds the same amount to checked as the walk added to
    // entries, and does so once only, however often it is read again.
    if (now != int(Part::Words)) {
        if (of.table && cells > 0 && (mark & RowsCounted) == 0) {
            mark |= RowsCounted;
            checked.fetch_add(cells * (1 + of.indexes), std::memory_order_relaxed);
        }
    } else if (of.wordReads > 0 && (mark & WordsTwice) == 0 && (of.wordReads > 1 || (mark & WordsOnce) == 0)) {
        mark |= (mark & WordsOnce) != 0 ? WordsTwice : WordsOnce;
        wordPagesRead.fetch_add(1, std::memory_order_relaxed);
    }
}

namespace {

// The name the VFS is registered under, and the vfs= value that uri() writes.
constexpr char CountedVfsName[] = "tomevale-counted";
// Zero outside tests; counted files sleep this long before each read.
std::atomic<int> readDelayMicroseconds{0};

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// Maps each CheckReads id to its Counts through a weak_ptr, so an entry never keeps Counts alive;
// it is read and changed only under registryMutex().
std::unordered_map<quint64, std::weak_ptr<CheckReads::Counts>>& registry() {
    static std::unordered_map<quint64, std::weak_ptr<CheckReads::Counts>> counts;
    return counts;
}

sqlite3_vfs* baseVfs = nullptr;

// A file of the counting system: SQLite's own file follows it in the same block.
struct CountedFile {
    // Must stay first, so that a pointer to the CountedFile is also the sqlite3_file SQLite holds.
    // The real file follows the struct in the same block, and the VFS's szOsFile is enlarged by
    // sizeof(CountedFile) to make room for it.
    sqlite3_file header;   // first: SQLite sees this as the file
    // A heap-held shared_ptr, null for files that are not counted. While it lives, Counts outlives
    // its CheckReads; it is freed in countedClose.
    std::shared_ptr<CheckReads::Counts>* counts;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<CountedFile*>(file)->real(); }

// Closes the real file first, then drops this file's hold on Counts.
int countedClose(sqlite3_file* file) {
    auto* counted = reinterpret_cast<CountedFile*>(file);
    const int rc = counted->real()->pMethods->xClose(counted->real());
    delete counted->counts;
    counted->counts = nullptr;
    return rc;
}

int countedRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    auto* counted = reinterpret_cast<CountedFile*>(file);
    // The test delay applies only to counted files.
    if (const int delay = readDelayMicroseconds.load(std::memory_order_relaxed); delay > 0 && counted->counts)
        ::usleep(useconds_t(delay));
    const int rc = counted->real()->pMethods->xRead(counted->real(), buffer, amount, offset);
    // Only reads that succeeded are counted, so the buffer holds the page's bytes.
    if (rc == SQLITE_OK && counted->counts)
        (*counted->counts)->read(offset, amount, static_cast<const unsigned char*>(buffer));
    return rc;
}

// The methods from here on pass straight through to the real file.
int countedWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xWrite(realOf(f), b, n, o); }
int countedTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int countedSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int countedFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int countedLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int countedUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int countedReserved(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int countedControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int countedSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int countedCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int countedShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** at) {
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, at);
}
int countedShmLock(sqlite3_file* f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); }
void countedShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int countedShmUnmap(sqlite3_file* f, int remove) { return realOf(f)->pMethods->xShmUnmap(realOf(f), remove); }

// No memory-mapped reads (version 3's xFetch): every page comes through countedRead.
const sqlite3_io_methods countedMethods[2] = {
    {1, countedClose, countedRead, countedWrite, countedTruncate, countedSync, countedFileSize, countedLock, countedUnlock,
     countedReserved, countedControl, countedSectorSize, countedCharacteristics, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {2, countedClose, countedRead, countedWrite, countedTruncate, countedSync, countedFileSize, countedLock, countedUnlock,
     countedReserved, countedControl, countedSectorSize, countedCharacteristics, countedShmMap, countedShmLock,
     countedShmBarrier, countedShmUnmap, nullptr, nullptr},
};

// The real file's block is zeroed before the base VFS opens it. On failure, pMethods is set to
// null so SQLite calls no method of the wrapper. Only main database files are counted; journals
// and temp files pass through untouched. The id comes from the URI's "reads" parameter, or 0
// without one, which never matches because ids start at 1. A registry entry whose Counts is
// already gone yields nothing.
int countedOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* counted = reinterpret_cast<CountedFile*>(file);
    counted->counts = nullptr;
    sqlite3_file* real = counted->real();
    std::memset(real, 0, std::size_t(baseVfs->szOsFile));
    const int rc = baseVfs->xOpen(baseVfs, name, real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (real->pMethods)
            real->pMethods->xClose(real);
        file->pMethods = nullptr;
        return rc;
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && name) {
        const auto id = quint64(sqlite3_uri_int64(name, "reads", 0));
        const std::lock_guard<std::mutex> hold(registryMutex());
        if (const auto found = registry().find(id); found != registry().end())
            if (auto counts = found->second.lock())
                counted->counts = new std::shared_ptr<CheckReads::Counts>(std::move(counts));
    }
    // The wrapper's method table is picked by the real file's version, so the shared-memory
    // methods are offered only when the real file has them.
    file->pMethods = &countedMethods[real->pMethods->iVersion >= 2 ? 1 : 0];
    return rc;
}

// The system's own, with every file it opens read through countedRead.
void registerCountedVfs() {
    static std::once_flag once;
    // Registered as a copy of the default VFS under its own name, with a larger file size and its
    // own xOpen. It is not made the default (second argument 0), so only URIs that name it use it.
    std::call_once(once, [] {
        baseVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs counted;
        counted = *baseVfs;
        counted.zName = CountedVfsName;
        counted.szOsFile = int(sizeof(CountedFile)) + baseVfs->szOsFile;
        counted.xOpen = countedOpen;
        counted.pNext = nullptr;
        sqlite3_vfs_register(&counted, 0);
    });
}

}

// Ids come from one increasing counter starting at 1, and the Counts is registered under its id at
// once.
CheckReads::CheckReads() : counts_(std::make_shared<Counts>()) {
    registerCountedVfs();
    static std::atomic<quint64> next{1};
    id_ = next++;
    const std::lock_guard<std::mutex> hold(registryMutex());
    registry()[id_] = counts_;
}

// Erasing the entry stops new opens from finding the Counts; files already open keep their own
// shared_ptr to it.
CheckReads::~CheckReads() {
    const std::lock_guard<std::mutex> hold(registryMutex());
    registry().erase(id_);
}

// The path is made absolute and percent-encoded except for "/". For "/data/lib.db" with id 3 the
// result is "file:/data/lib.db?vfs=tomevale-counted&reads=3".
QString CheckReads::uri(const QString& path) const {
    // Joined, not arg()'d: the encoded path holds signs like "%3".
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")) +
           QStringLiteral("?vfs=") + QLatin1String(CountedVfsName) + QStringLiteral("&reads=") + QString::number(id_);
}

// 1 << 24 is 16,777,216 pages, which at five bytes each (owner plus mark) comes to about 80 MB of
// tables. Zero pages, or more than that, returns at once: the part stays Waiting and every read is
// ignored.
void CheckReads::start(int pageSize, qint64 pageCount, const std::vector<Tree>& trees) {
    // Five bytes a page are kept: a file of more pages than any school's
    // (64 GB of 4 KB pages) is checked without a share.
    constexpr qint64 MaxCountedPages = qint64(1) << 24;
    if (pageCount <= 0 || pageCount > MaxCountedPages)
        return;
    Counts& c = *counts_;
    c.pageSize = pageSize;
    c.trees = trees;
    c.treeOfRoot.clear();
    // Maps each root page to its tree's index, so the walk can tell when it enters a new b-tree.
    for (std::size_t i = 0; i < trees.size(); ++i)
        c.treeOfRoot[trees[i].root] = int(i);
    // One more slot than pages, so a page number indexes the tables directly.
    const auto pages = std::size_t(pageCount) + 1;
    c.owner.assign(pages, -1);
    c.marks.assign(pages, 0);
    c.current = -1;
    c.pageCount = pageCount;
    // Setting the part is the last step; until then read() returns at its first test.
    c.part.store(int(Part::Pages));
}

// Marks are not reset, so a page keeps its RowsCounted bit. The word counters start from zero
// because no earlier part writes them.
void CheckReads::startWords() { counts_->part.store(int(Part::Words)); }

CheckReads::Share CheckReads::share() const {
    const Counts& c = *counts_;
    Share s;
    s.part = Part(c.part.load());
    // Each part reports its own pair of counters. done is clamped to total: for example, 520 word
    // reads against a total of 500 reports 500.
    switch (s.part) {
    case Part::Waiting:
        break;
    case Part::Pages:
        s.done = c.walked.load(std::memory_order_relaxed);
        s.total = c.pageCount.load(std::memory_order_relaxed);
        break;
    case Part::Rows:
        s.done = c.checked.load(std::memory_order_relaxed);
        s.total = c.entries.load(std::memory_order_relaxed);
        break;
    case Part::Words:
        s.done = c.wordPagesRead.load(std::memory_order_relaxed);
        s.total = c.wordPages.load(std::memory_order_relaxed);
        break;
    }
    s.done = std::min(s.done, s.total);
    return s;
}

// Applies to every counted file in the process from the next read on.
void setCheckReadDelayForTesting(int microseconds) { readDelayMicroseconds = microseconds; }

}
