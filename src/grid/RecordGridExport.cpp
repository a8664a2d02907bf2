#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridCsv.h"
#include "platform/system/AppError.h"
#include "platform/system/Desktop.h"
#include "platform/system/SafePath.h"
#include "platform/system/WriteFailure.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace grid {
namespace {
constexpr qint64 BadFileName = 52;
constexpr qint64 FileAccess = 75;

AppError accessError(const QString& detail) {
    return AppError(FileAccess, QStringLiteral("Path/File access error: ") + detail);
}
}

// The file is written beside its final name and takes that name only when
// complete, so a failed export leaves neither a partial file nor a damaged
// earlier one.
void RecordGrid::ExportGrid(const QString& strGridName, bool vbVisibleColsOnly, bool vbVisibleRowsOnly,
                            bool vbBooleanAsText) {
    if (t_.RowCount == -1) {
        ui::msgBox(QStringLiteral("No grid rows to export."), ui::OKOnly | ui::Information);
        return;
    }
    const QString name = strGridName + QStringLiteral(".csv");
    QString path;
    try {
        const QString desktop = GetDesktopPath();
        if (desktop.isEmpty())
            return;
        path = sys::pathInside(desktop, name);
        if (path.isEmpty())
            throw AppError(BadFileName, QStringLiteral("Bad file name or number"));
        QSaveFile file(path);
        if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly))
            throw accessError(path);
        writeCsv(file, vbVisibleColsOnly, vbVisibleRowsOnly, vbBooleanAsText);
        if (!file.commit())
            throw sys::writeFailure(file, path);
    } catch (const AppError& e) {
        ui::msgBox(QStringLiteral("Error#") + QString::number(e.number()) + QStringLiteral("\r\n") + e.description(),
                   ui::OKOnly | ui::Critical, QStringLiteral("RecordGrid.Export"));
        return;
    }
    const QString question = QStringLiteral("File ") + name + QStringLiteral(" was saved to your desktop.")
                             + QStringLiteral("\r\n") + QStringLiteral("Do you want to open it?");
    if (ui::msgBox(question, ui::YesNo | ui::Question) == ui::Yes)
        OpenFileWithShell(path);
}

// UTF-8 without a byte-order mark, lines ending in CR LF, every field followed
// by a comma; the totals line, when shown, ends the file without a line end.
void RecordGrid::writeCsv(QIODevice& out, bool visibleColsOnly, bool visibleRowsOnly, bool booleanAsText) const {
    auto put = [&out](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        if (out.write(bytes) != bytes.size())
            throw sys::writeFailure(out, {});
    };
    const QString eol = QStringLiteral("\r\n");
    const QString comma = QStringLiteral(",");

    std::vector<qint32> cols;
    for (qint32 position = 0; position < Cols(); ++position) {
        const qint32 c = t_.ColumnOrder[size_t(position)];
        if (!visibleColsOnly || t_.column(c).Visible)
            cols.push_back(c);
    }

    if (!p_.Caption.isEmpty())
        put(csv::field(p_.Caption, csv::Commas::Keep) + eol);
    for (qint32 c : cols)
        put(csv::field(t_.column(c).Heading, csv::Commas::ToSpaces) + comma);
    put(eol);

    const bool checkMarksAsNumbers = visibleColsOnly && !booleanAsText;
    const qint32 last = t_.RowCount;
    for (qint32 r = 0; r <= last; ++r) {
        if (visibleRowsOnly && !t_.rowAt(r).Visible) {
            put(eol);
            continue;
        }
        for (qint32 c : cols) {
            const CellRecord& cell = t_.cellAt(r, c);
            if (checkMarksAsNumbers && t_.column(c).ColType == ColTypeCheckBox) {
                // A text that reads as no boolean (an empty one, say) still has its check mark.
                const auto text = conv::textToBool(cell.Text);
                const bool on = text ? *text : HasFlag(cell.Flags, CellFlagChecked);
                put((on ? QStringLiteral("-1") : QStringLiteral("0")) + comma);
            } else {
                put(csv::field(cell.Text, csv::Commas::ToSpaces) + comma);
            }
        }
        put(eol);
    }

    if (p_.TotalsLineShow) {
        for (qint32 c : cols) {
            const QString caption =
                c < qint32(t_.TotalsLineInfo.size()) ? t_.TotalsLineInfo[size_t(c)].Caption : QString();
            QString total = caption;
            if (t_.column(c).ColType == ColTypeNumber) {
                total = conv::doubleToText(TotalsLineValue(c));
                if (!caption.isEmpty())
                    total = caption + QLatin1Char(' ') + total;
            }
            put(csv::field(total, csv::Commas::Keep) + comma);
        }
    }
}

// The desktop folder, made when it does not exist yet; "Unknown error" and an
// empty text when there is none to be had.
QString RecordGrid::GetDesktopPath() {
    const QString folder = sys::desktopFolder();
    if (!folder.isEmpty() && QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return folder;
    ui::msgBox(QStringLiteral("Unknown error"), ui::OKOnly);
    return QString();
}

void RecordGrid::OpenFileWithShell(const QString& path) {
    if (!sys::openWithAssociatedProgram(path))
        ui::msgBox(QStringLiteral("Unable to open target file."), ui::OKOnly | ui::Information);
}

}
