#include "platform/workbook/WorkbookWriter.h"

#include "platform/system/AppError.h"
#include "platform/system/Desktop.h"
#include "platform/system/LoadedLibrary.h"
#include "platform/system/WriteFailure.h"
#include "platform/workbook/CellText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <utility>
#include <limits>
#include <optional>

namespace wb {

namespace {

constexpr qint64 PathFileAccessError = 75;
// A spreadsheet cell holds at most this many characters.
constexpr qsizetype MaxCellText = 32767;

[[noreturn]] void throwWriteError(const QString& path, const QString& why) {
    throw AppError(PathFileAccessError,
                   QStringLiteral("The workbook \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(path), why));
}

// The spreadsheet writer is loaded at the first export: linked, it and the
// cryptography library it brings would be loaded before every start.
struct XlsxWriter {
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_workbook_free) lxw_workbook_free;
    decltype(&::lxw_strerror) lxw_strerror;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_set_column) worksheet_set_column;
};

// Null when the library or one of its functions is missing.
const XlsxWriter* writerLibrary() {
    static const std::optional<XlsxWriter> loaded = []() -> std::optional<XlsxWriter> {
        sys::LoadedLibrary library({"libxlsxwriter.so.4", "libxlsxwriter.so"});
        XlsxWriter x{};
        library.bind(x.workbook_new_opt, "workbook_new_opt");
        library.bind(x.workbook_add_worksheet, "workbook_add_worksheet");
        library.bind(x.workbook_close, "workbook_close");
        library.bind(x.lxw_workbook_free, "lxw_workbook_free");
        library.bind(x.lxw_strerror, "lxw_strerror");
        library.bind(x.worksheet_write_string, "worksheet_write_string");
        library.bind(x.worksheet_write_number, "worksheet_write_number");
        library.bind(x.worksheet_set_column, "worksheet_set_column");
        if (!library.complete())
            return std::nullopt;
        return x;
    }();
    return loaded ? &*loaded : nullptr;
}

// Only reached once a writer was made, which needs the library.
const XlsxWriter& xlsx() { return *writerLibrary(); }

}

WorkbookWriter::WorkbookWriter(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {
    if (!writerLibrary())
        throwWriteError(path_, QStringLiteral("the spreadsheet library (libxlsxwriter) could not be loaded"));
    const QFileInfo target(path_);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.~") + target.completeBaseName()
                        + QStringLiteral(".XXXXXX.xlsx"));
    temp.setAutoRemove(false);
    if (!temp.open())
        throwWriteError(path_, temp.errorString());
    tempPath_ = temp.fileName();
    temp.close();
    // Each row goes to the sheet's file as the next one starts, so a whole
    // catalogue never sits in memory. That file lives beside the target, not
    // in the system's temporary folder, which may be memory itself. Later
    // versions of the library read more options; zero is their default.
    QByteArray folder = QFile::encodeName(target.absolutePath());
    struct {
        lxw_workbook_options known;
        char later[64];
    } options{};
    options.known.constant_memory = LXW_TRUE;
    options.known.tmpdir = folder.data();
    workbook_ = xlsx().workbook_new_opt(QFile::encodeName(tempPath_).constData(), &options.known);
    sheet_ = workbook_ ? xlsx().workbook_add_worksheet(workbook_, nullptr) : nullptr;
    if (!sheet_) {
        QFile::remove(tempPath_);
        throwWriteError(path_, QStringLiteral("out of memory"));
    }
}

WorkbookWriter::~WorkbookWriter() {
    if (workbook_) {
        xlsx().lxw_workbook_free(workbook_);
        QFile::remove(tempPath_);
    }
}

void WorkbookWriter::check(int rc) {
    if (rc != LXW_NO_ERROR)
        throwWriteError(path_, QString::fromUtf8(xlsx().lxw_strerror(lxw_error(rc))));
}

void WorkbookWriter::noteWidth(int column, qsizetype characters) {
    if (widths_.size() < column)
        widths_.resize(column);
    widths_[column - 1] = std::max(widths_[column - 1], characters);
}

void WorkbookWriter::setText(int row, int column, const QString& text) {
    if (text.isEmpty())
        return;
    // The escapes keep every character, NUL included, and a literal "_xHHHH_"
    // as it is. The library counts a cell's characters with its escapes, so a
    // long text holding them is cut that much sooner.
    bool cut = false;
    const QString escaped = cell::escapeText(text, MaxCellText, &cut);
    if (cut)
        cut_.append(Cell{row, column});
    check(xlsx().worksheet_write_string(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), escaped.toUtf8().constData(), nullptr));
    noteWidth(column, escaped.size());
}

namespace {

// The UTF-16 units of `utf8` when the writer can take its bytes as they are:
// well-formed UTF-8 of characters XML carries, with no "_x" that may start an
// escape. -1 for any other text, which goes the way of setText.
qsizetype plainUnits(QByteArrayView utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    qsizetype units = 0;
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            if ((lead < 0x20 && lead != '\t' && lead != '\n') || (lead == '_' && p + 1 < end && p[1] == 'x'))
                return -1;
            ++p;
            ++units;
            continue;
        }
        const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || end - p < length)
            return -1;
        char32_t c = lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return -1;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates, past U+10FFFF, and the two characters XML refuses.
        if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF) ||
            c == 0xFFFE || c == 0xFFFF)
            return -1;
        units += length == 4 ? 2 : 1;
        p += length;
    }
    return units;
}

}

void WorkbookWriter::setUtf8Text(int row, int column, QByteArrayView utf8) {
    // Most cells' bytes go to the library as SQLite gave them, not through a QString.
    const qsizetype units = plainUnits(utf8);
    if (units < 0 || units > MaxCellText)
        return setText(row, column, QString::fromUtf8(utf8));
    if (units == 0)
        return;
    check(xlsx().worksheet_write_string(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), utf8.data(), nullptr));
    noteWidth(column, units);
}

void WorkbookWriter::setNumber(int row, int column, double number) {
    check(xlsx().worksheet_write_number(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), number, nullptr));
    char text[cell::MaxNumberChars];
    noteWidth(column, cell::numberChars(number, text));
}

void WorkbookWriter::setInteger(int row, int column, qint64 number) {
    // A spreadsheet shows and reads back 15 digits of a number: a longer whole
    // number (a large key) would come back as another one, so it is written as its digits.
    constexpr qint64 exactLimit = 999'999'999'999'999;
    if (number > exactLimit || number < -exactLimit)
        setText(row, column, QString::number(number));
    else
        setNumber(row, column, double(number));
}

void WorkbookWriter::setValue(int row, int column, const QVariant& value) {
    if (value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::LongLong: case QMetaType::Long:
        setInteger(row, column, value.toLongLong());
        break;
    case QMetaType::ULongLong: case QMetaType::ULong:
        if (const quint64 v = value.toULongLong(); v > quint64(std::numeric_limits<qint64>::max())) {
            setText(row, column, QString::number(v));
            break;
        }
        setInteger(row, column, qint64(value.toULongLong()));
        break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Short: case QMetaType::UShort:
        setNumber(row, column, value.toDouble());
        break;
    default:
        setText(row, column, value.toString());
    }
}

void WorkbookWriter::fitColumns() {
    for (int c = 0; c < widths_.size(); ++c) {
        if (widths_[c] == 0)
            continue;
        // Width in characters of the default font, with a little room to spare.
        const double width = std::min(255.0, std::max(8.43, double(widths_[c]) * 1.1 + 2));
        check(xlsx().worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), width, nullptr));
    }
}

void WorkbookWriter::save(const std::function<void()>& meanwhile) {
    lxw_workbook* workbook = std::exchange(workbook_, nullptr);
    // The library's own codes do not tell a full disk from other faults; the
    // write it gave up on does (errno is the packing thread's own).
    const auto close = [workbook] {
        errno = 0;
        const lxw_error rc = xlsx().workbook_close(workbook);
        return std::pair<lxw_error, int>(rc, errno);
    };
    std::pair<lxw_error, int> closed;
    if (!meanwhile) {
        closed = close();
    } else {
        auto packing = std::async(std::launch::async, close);
        try {
            while (packing.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
                meanwhile();
        } catch (...) {
            packing.wait();
            QFile::remove(tempPath_);
            throw;
        }
        closed = packing.get();
    }
    const auto [rc, failedWrite] = closed;
    if (rc != LXW_NO_ERROR) {
        QFile::remove(tempPath_);
        if (sys::isNoRoom(failedWrite))
            throw err::diskFull(QDir::toNativeSeparators(path_));
        throwWriteError(path_, QString::fromUtf8(xlsx().lxw_strerror(rc)));
    }
    sys::putInPlace(tempPath_, path_);
}

bool openWithDefaultApplication(const QString& path) { return sys::openWithAssociatedProgram(path); }

void setOpenHookForTesting(bool (*hook)(const QString& path)) { sys::setOpenFileHookForTesting(hook); }

}
