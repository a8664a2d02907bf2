#include "platform/workbook/CellText.h"
#include "platform/workbook/Readers.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace wb::detail {

namespace {

class XlsFile {
public:
    // `infoOnly` reads the header and sizes without loading any cell.
    XlsFile(const QString& path, bool infoOnly) : path_(path) {
        const QByteArray name = QFile::encodeName(path);
        const int rc = infoOnly ? freexl_open_info(name.constData(), &handle_) : freexl_open(name.constData(), &handle_);
        if (rc != FREEXL_OK) {
            // The library wants its handle closed even when opening failed.
            freexl_close(handle_);
            handle_ = nullptr;
            throwDamaged(path, QStringLiteral("it is not a valid Excel 97-2003 workbook (code %1)").arg(rc));
        }
    }
    ~XlsFile() { freexl_close(handle_); }
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;

    const void* handle() const { return handle_; }
    void check(int rc, const char* what) const {
        if (rc != FREEXL_OK)
            throwDamaged(path_, QStringLiteral("%1 failed (code %2)").arg(QLatin1String(what)).arg(rc));
    }

private:
    QString path_;
    const void* handle_ = nullptr;
};

QString cellText(const FreeXL_CellValue& value) {
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell::numberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(value.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        return cell::isoDateText(QString::fromUtf8(value.value.text_value));
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(value.value.text_value);
    default:
        return {};
    }
}

// The library keeps every sheet's cells densely, as wide and tall as the sheet
// says it is; a sheet that claims more than we read is refused before loading.
void checkSizes(const QString& path) {
    if (QFileInfo(path).size() > MaxLegacyFileBytes)
        throwDamaged(path, QStringLiteral("it is larger than a workbook this program reads"));
    XlsFile info(path, true);
    unsigned int sheets = 0;
    info.check(freexl_get_info(info.handle(), FREEXL_BIFF_SHEET_COUNT, &sheets), "reading its header");
    qint64 cells = 0;
    for (unsigned int s = 0; s < sheets; ++s) {
        info.check(freexl_select_active_worksheet(info.handle(), quint16(s)), "selecting its sheet");
        unsigned int rows = 0;
        unsigned short columns = 0;
        info.check(freexl_worksheet_dimensions(info.handle(), &rows, &columns), "reading its size");
        cells += qint64(rows) * columns;
        if (cells > MaxLegacyCells)
            throwDamaged(path, QStringLiteral("its sheets hold more cells than this program reads"));
    }
}

}

Sheet readXls(const QString& path) {
    checkSizes(path);
    XlsFile file(path, false);
    unsigned int protection = 0;
    file.check(freexl_get_info(file.handle(), FREEXL_BIFF_PASSWORD, &protection), "reading its header");
    if (protection == FREEXL_BIFF_OBFUSCATED)
        throwDamaged(path, QStringLiteral("it is protected by a password"));
    unsigned int sheets = 0;
    file.check(freexl_get_info(file.handle(), FREEXL_BIFF_SHEET_COUNT, &sheets), "reading its header");
    if (sheets == 0)
        throwDamaged(path, QStringLiteral("it has no sheet"));
    // The legacy reader cannot tell which sheet was active when the file was
    // saved; staff keep one sheet per workbook, so the first one is read.
    file.check(freexl_select_active_worksheet(file.handle(), 0), "selecting its sheet");
    unsigned int rows = 0;
    unsigned short columns = 0;
    file.check(freexl_worksheet_dimensions(file.handle(), &rows, &columns), "reading its size");

    Sheet sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            file.check(freexl_get_cell_value(file.handle(), r, c, &value), "reading a cell");
            sheet.setCell(int(r) + 1, int(c) + 1, cellText(value));
        }
    }
    return sheet;
}

}
