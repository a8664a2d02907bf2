/*
 * Stored picture bytes are written to a temporary file for QPixmap to load, and that file is
 * removed whatever happened; failures give false rather than an error. The branding row is read
 * from the package database into a map keyed by lower-case column name, which BrandingRow looks
 * up.
 */
#include "core/Pictures.h"

#include "platform/db/Recordset.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/TempFile.h"

#include <QFile>

namespace core {

QPixmap LoadPictureFile(const QString& path) {
    QPixmap picture;
    if (!picture.load(path))
        throw AppError(481, QStringLiteral("Invalid picture"));
    return picture;
}

bool LoadPictureFromField(QPixmap& target, const db::Recordset& rs, const QString& column) {
    QVariant stored;
    try {
        stored = rs.field(column);
    } catch (const AppError&) {
        return false;
    }
    return LoadPictureFromValue(target, stored);
}

bool LoadPictureFromValue(QPixmap& target, const QVariant& stored) {
    QString path;
    bool loaded = false;
    try {
        path = MakeTempFileName(QStringLiteral("TMP"));
        const QByteArray bytes = stored.toByteArray();
        QFile file(path);
        // A failed open or a short write skips the load, so a partial file is never decoded.
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) {
            file.close();
            QPixmap picture;
            if (picture.load(path)) {
                target = picture;
                loaded = true;
            }
        }
    } catch (const AppError&) {
        loaded = false;
    }
    // The path is empty when MakeTempFileName threw before a name existed, and then there is
    // nothing to remove.
    if (!path.isEmpty())
        QFile::remove(path);
    return loaded;
}

QVariant BrandingRow::field(const QString& column) const {
    const auto it = columns_.constFind(column.toLower());
    if (it == columns_.cend())
        throw AppError(err::ItemNotFound, QStringLiteral("Item not found in this collection."));
    return *it;
}

bool ReadBrandingRow(std::optional<BrandingRow>& row) {
    const QString path = sys::programFile(schema::fileName(schema::DbFile::Package));
    // False means there is no package file; true with row empty means Develop has no rows.
    if (!sys::fileExists(path))
        return false;
    const db::Recordset rs(*db::Database::open(path), QStringLiteral("SELECT * FROM Develop ORDER BY rowid LIMIT 1"));
    // The row is cleared only after the open and the select succeed, so a throw from either leaves
    // any earlier row in place.
    row.reset();
    if (!rs.isEmpty()) {
        QVariantHash columns;
        for (const QString& name : rs.fieldNames())
            columns.insert(name.toLower(), rs.field(name));
        row.emplace(std::move(columns));
    }
    return true;
}

}
