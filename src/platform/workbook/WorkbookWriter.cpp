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
    decltype(&::workbook_new) workbook_new;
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
        library.bind(x.workbook_new, "workbook_new");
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
    workbook_ = xlsx().workbook_new(QFile::encodeName(tempPath_).constData());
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
    const QString escaped = cell::escapeText(text, MaxCellText);
    check(xlsx().worksheet_write_string(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), escaped.toUtf8().constData(), nullptr));
    noteWidth(column, escaped.size());
}

void WorkbookWriter::setNumber(int row, int column, double number) {
    check(xlsx().worksheet_write_number(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), number, nullptr));
    noteWidth(column, cell::numberText(number).size());
}

void WorkbookWriter::setValue(int row, int column, const QVariant& value) {
    if (value.isNull())
        return;
    // A spreadsheet shows and reads back 15 digits of a number: a longer whole
    // number (a large key) would come back as another one, so it is written as its digits.
    constexpr qint64 exactLimit = 999'999'999'999'999;
    switch (value.typeId()) {
    case QMetaType::LongLong: case QMetaType::Long:
        if (const qint64 v = value.toLongLong(); v > exactLimit || v < -exactLimit) {
            setText(row, column, QString::number(v));
            break;
        }
        setNumber(row, column, value.toDouble());
        break;
    case QMetaType::ULongLong: case QMetaType::ULong:
        if (const quint64 v = value.toULongLong(); v > quint64(exactLimit)) {
            setText(row, column, QString::number(v));
            break;
        }
        setNumber(row, column, value.toDouble());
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

void WorkbookWriter::save() {
    lxw_workbook* workbook = std::exchange(workbook_, nullptr);
    errno = 0;
    const lxw_error rc = xlsx().workbook_close(workbook);
    // The library's own codes do not tell a full disk from other faults; the
    // write it gave up on does.
    const int failedWrite = errno;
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
