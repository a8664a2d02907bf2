#include "platform/report/RowSource.h"

#include "platform/system/AppError.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace report {
namespace {

constexpr qint64 DefaultMemoryLimit = 1 << 20;
qint64 memoryLimit = DefaultMemoryLimit;
int storesHeld = 0;

// How a value is packed: a tag byte, then what the tag needs.
enum Tag : quint8 {
    Invalid,       // QVariant()
    TypedNull,     // a Null of a type (as the database gives them): the type's number
    Utf8Text,      // length, bytes
    Utf16Text,     // length in code units, the units (text that is no valid UTF-16)
    NullText,      // a QString that is null
    LongLong,      // 8 bytes
    Double,        // 8 bytes
    Int,           // 4 bytes
    Streamed,      // length, the value as QDataStream writes it (dates and the rest)
    Repeat,        // where the same value was packed before
};

void putNumber(QByteArray& out, quint64 n) {
    while (n >= 0x80) {
        out.append(char(quint8(n) | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

quint64 takeNumber(const char*& p) {
    quint64 n = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 b = quint8(*p++);
        n |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
    }
}

template <typename T>
void putRaw(QByteArray& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T takeRaw(const char*& p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

// Whether `b` is the same value as `a`, type, Null and all.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::QString) {
        const QString x = a.toString(), y = b.toString();
        return x.isNull() == y.isNull() && x == y;
    }
    return a == b;
}

// Packs one value; a text long enough to repeat is worth a reference.
void pack(QByteArray& out, const QVariant& v) {
    if (!v.isValid()) {
        out.append(char(Invalid));
        return;
    }
    if (v.isNull()) {
        out.append(char(TypedNull));
        putNumber(out, quint64(v.typeId()));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString text = v.toString();
        if (text.isNull()) {
            out.append(char(NullText));
        } else if (text.isValidUtf16()) {
            const QByteArray utf8 = text.toUtf8();
            out.append(char(Utf8Text));
            putNumber(out, quint64(utf8.size()));
            out.append(utf8);
        } else {
            out.append(char(Utf16Text));
            putNumber(out, quint64(text.size()));
            out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        }
        return;
    }
    case QMetaType::LongLong:
        out.append(char(LongLong));
        putRaw(out, v.toLongLong());
        return;
    case QMetaType::Double:
        out.append(char(Double));
        putRaw(out, v.toDouble());
        return;
    case QMetaType::Int:
        out.append(char(Int));
        putRaw(out, qint32(v.toInt()));
        return;
    default: {
        QByteArray streamed;
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        stream << v;
        out.append(char(Streamed));
        putNumber(out, quint64(streamed.size()));
        out.append(streamed);
        return;
    }
    }
}

// Steps over one packed value.
void skip(const char*& p) {
    switch (Tag(quint8(*p++))) {
    case Invalid: case NullText:
        return;
    case TypedNull: case Repeat:
        takeNumber(p);
        return;
    case Utf8Text: case Streamed:
        p += takeNumber(p);
        return;
    case Utf16Text:
        p += 2 * takeNumber(p);
        return;
    case LongLong: case Double:
        p += 8;
        return;
    case Int:
        p += 4;
        return;
    }
}

}  // namespace

// The packed rows: one stream of bytes cut into blocks, a row never across
// two; each row's start in the stream; the blocks past the memory limit in a
// temporary file at their place in the stream.
class RowSource::Store {
public:
    explicit Store(int columns) : columns_(columns), last_(columns), lastAt_(size_t(columns), -1) {
        blockSize_ = std::clamp<qint64>(memoryLimit / 8, 512, 256 << 10);
        ++storesHeld;
    }
    ~Store() { --storesHeld; }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int count() const { return int(rowStart_.size()); }

    Supply supply;
    qint64 expected = 0;
    int columns() const { return columns_; }
    bool spilled() const {
        return std::any_of(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.onDisk; });
    }

    void add(const QVariantList& values) {
        QByteArray row;
        // Where each new (not repeated) value begins in `row`, and its length.
        std::vector<qint64> offsets(size_t(columns_), -1), lengths(size_t(columns_), 0);
        for (int c = 0; c < columns_; ++c) {
            const QVariant v = c < values.size() ? values[c] : QVariant();
            if (lastAt_[size_t(c)] >= 0 && sameValue(last_[c], v)) {
                row.append(char(Repeat));
                putNumber(row, quint64(lastAt_[size_t(c)]));
                continue;
            }
            offsets[size_t(c)] = row.size();
            pack(row, v);
            lengths[size_t(c)] = row.size() - offsets[size_t(c)];
            last_[c] = v;
            lastAt_[size_t(c)] = -1;
        }
        if (blocks_.empty() || (!blocks_.back().bytes.isEmpty() && blocks_.back().bytes.size() + row.size() > blockSize_))
            startBlock();
        Block& block = blocks_.back();
        const qint64 start = block.start + block.bytes.size();
        block.bytes.append(row);
        rowStart_.push_back(start);
        // Texts long enough that a reference is shorter may be repeated by the rows below.
        for (int c = 0; c < columns_; ++c) {
            const qint64 at = offsets[size_t(c)];
            if (at < 0)
                continue;
            const Tag tag = Tag(quint8(row[at]));
            const bool worth = (tag == Utf8Text || tag == Utf16Text || tag == Streamed) && lengths[size_t(c)] > 8;
            lastAt_[size_t(c)] = worth ? start + at : -1;
        }
    }

    QVariant value(int row, int column) const {
        if (cachedRow_ != row) {
            cachedAt_.assign(size_t(columns_), 0);
            qint64 at = rowStart_[size_t(row)];
            const Block& block = blockAt(at);
            const char* begin = bytesOf(block).constData();
            const char* p = begin + (at - block.start);
            for (int c = 0; c < columns_; ++c) {
                cachedAt_[size_t(c)] = block.start + (p - begin);
                skip(p);
            }
            cachedRow_ = row;
        }
        return unpackAt(cachedAt_[size_t(column)]);
    }

private:
    struct Block {
        qint64 start = 0;
        QByteArray bytes;     // empty once written to the file
        qint64 size = 0;      // bytes, kept when they leave memory
        bool onDisk = false;
    };

    void startBlock() {
        if (!blocks_.empty()) {
            Block& full = blocks_.back();
            full.size = full.bytes.size();
            inMemory_ += full.size;
            spillOver();
        }
        const qint64 start = blocks_.empty() ? 0 : blocks_.back().start + blocks_.back().size;
        blocks_.push_back(Block{start, QByteArray(), 0, false});
        blocks_.back().bytes.reserve(qsizetype(blockSize_));
    }

    // Full blocks beyond the memory limit go to the file, oldest first. A
    // file that cannot be made or written leaves them in memory: the print
    // still shows, at the memory it takes.
    void spillOver() {
        for (Block& b : blocks_) {
            if (inMemory_ <= memoryLimit || fileFailed_)
                return;
            if (b.onDisk || &b == &blocks_.back())
                continue;
            if (!file_ && !openFile())
                return;
            // Flushed at once: a full disk shows here, not as a hole read back later.
            if (!file_->seek(b.start) || file_->write(b.bytes) != b.bytes.size() || !file_->flush()) {
                fileFailed_ = true;
                return;
            }
            inMemory_ -= b.size;
            b.bytes = QByteArray();
            b.onDisk = true;
        }
    }

    bool openFile() {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tomevale-rows-XXXXXX"));
        if (!file->open()) {
            fileFailed_ = true;
            return false;
        }
        // Its name goes at once: the rows are this program's alone, and a
        // program that is killed leaves no file behind.
        QFile::remove(file->fileName());
        file->setAutoRemove(false);
        file_ = std::move(file);
        return true;
    }

    const Block& blockAt(qint64 at) const {
        const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), at,
                                            [](qint64 pos, const Block& b) { return pos < b.start; });
        return *(after - 1);
    }

    // A block's bytes: in memory, or read back from the file into a few kept
    // blocks (a page's rows, and the rows the repeated values point to).
    const QByteArray& bytesOf(const Block& block) const {
        if (!block.onDisk)
            return block.bytes;
        for (Read& r : read_)
            if (r.start == block.start) {
                r.used = ++uses_;
                return r.bytes;
            }
        Read& oldest = *std::min_element(read_.begin(), read_.end(), [](const Read& a, const Read& b) { return a.used < b.used; });
        oldest.start = -1;
        oldest.bytes = QByteArray();
        QByteArray bytes(qsizetype(block.size), Qt::Uninitialized);
        if (!file_->seek(block.start) || file_->read(bytes.data(), bytes.size()) != bytes.size())
            throw AppError(75, QStringLiteral("Path/File access error: ") + QDir::tempPath());
        oldest.start = block.start;
        oldest.bytes = bytes;
        oldest.used = ++uses_;
        return oldest.bytes;
    }

    QVariant unpackAt(qint64 at) const {
        const Block& block = blockAt(at);
        const QByteArray& bytes = bytesOf(block);
        const char* p = bytes.constData() + (at - block.start);
        switch (Tag(quint8(*p++))) {
        case Invalid:
            return {};
        case TypedNull:
            return QVariant(QMetaType(int(takeNumber(p))));
        case Utf8Text: {
            const qsizetype size = qsizetype(takeNumber(p));
            return QString::fromUtf8(p, size);
        }
        case Utf16Text: {
            const qsizetype size = qsizetype(takeNumber(p));
            QString text(size, Qt::Uninitialized);
            std::memcpy(text.data(), p, size_t(size) * 2);
            return text;
        }
        case NullText:
            return QVariant(QString());
        case LongLong:
            return QVariant(takeRaw<qlonglong>(p));
        case Double:
            return QVariant(takeRaw<double>(p));
        case Int:
            return QVariant(int(takeRaw<qint32>(p)));
        case Streamed: {
            const qsizetype size = qsizetype(takeNumber(p));
            QDataStream stream(QByteArray::fromRawData(p, size));
            QVariant v;
            stream >> v;
            return v;
        }
        case Repeat:
            return unpackAt(qint64(takeNumber(p)));
        }
        return {};
    }

    int columns_;
    qint64 blockSize_;
    std::vector<Block> blocks_;
    std::vector<qint64> rowStart_;
    qint64 inMemory_ = 0;   // full blocks still in memory
    std::unique_ptr<QTemporaryFile> file_;
    bool fileFailed_ = false;
    // The row added last, for the values the next one repeats.
    QVariantList last_;
    std::vector<qint64> lastAt_;
    struct Read {
        qint64 start = -1;
        QByteArray bytes;
        quint64 used = 0;
    };
    mutable std::array<Read, 4> read_;
    mutable quint64 uses_ = 0;
    mutable int cachedRow_ = -1;
    mutable std::vector<qint64> cachedAt_;
};

RowSource::RowSource() = default;

RowSource::RowSource(const QStringList& columns) : columns_(columns) {
    for (int i = 0; i < columns_.size(); ++i)
        index_.insert(columns_[i].toLower(), i);
}

RowSource::RowSource(const QStringList& columns, Supply supply, qint64 expected) : RowSource(columns) {
    store_ = std::make_shared<Store>(int(columns_.size()));
    store_->supply = std::move(supply);
    store_->expected = expected;
}

bool RowSource::isComplete() const { return !store_ || !store_->supply; }

bool RowSource::readMore() const {
    if (isComplete())
        return false;
    Store& store = *store_;
    const bool more = store.supply([&store](const QVariantList& values) { store.add(values); });
    if (!more)
        store.supply = nullptr;   // what it held (a statement, a list) goes now
    return more;
}

qint64 RowSource::expectedCount() const {
    if (isComplete())
        return count();
    return std::max<qint64>(store_->expected, count());
}

RowSource::~RowSource() = default;
RowSource::RowSource(const RowSource&) = default;
RowSource& RowSource::operator=(const RowSource&) = default;
RowSource::RowSource(RowSource&&) noexcept = default;
RowSource& RowSource::operator=(RowSource&&) noexcept = default;

RowSource::Store& RowSource::ownStore() {
    if (!store_) {
        store_ = std::make_shared<Store>(int(columns_.size()));
    } else if (store_.use_count() > 1) {
        // Shared with a copy: this one gets rows of its own.
        auto own = std::make_shared<Store>(int(columns_.size()));
        for (int r = 0; r < store_->count(); ++r) {
            QVariantList row;
            row.reserve(columns_.size());
            for (int c = 0; c < columns_.size(); ++c)
                row << store_->value(r, c);
            own->add(row);
        }
        store_ = std::move(own);
    }
    return *store_;
}

void RowSource::addRow(const QVariantList& values) { ownStore().add(values); }

void RowSource::addRow(const QHash<QString, QVariant>& values) {
    QVariantList row(columns_.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int i = indexOf(it.key());
        if (i >= 0)
            row[i] = it.value();
    }
    ownStore().add(row);
}

bool RowSource::hasColumn(const QString& column) const { return indexOf(column) >= 0; }

int RowSource::count() const { return store_ ? store_->count() : 0; }

int RowSource::indexOf(const QString& column) const { return index_.value(column.toLower(), -1); }

QVariant RowSource::value(int row, const QString& column) const { return value(row, indexOf(column)); }

QVariant RowSource::value(int row, int column) const {
    if (!store_ || row < 0 || row >= store_->count() || column < 0 || column >= store_->columns())
        return {};
    return store_->value(row, column);
}

void RowSource::setMemoryLimitForTesting(qint64 bytes) { memoryLimit = bytes > 0 ? bytes : DefaultMemoryLimit; }

bool RowSource::spilledForTesting() const { return store_ && store_->spilled(); }

int RowSource::heldForTesting() { return storesHeld; }

}
