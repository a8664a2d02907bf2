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
    QString path;
    bool loaded = false;
    try {
        path = MakeTempFileName(QStringLiteral("TMP"));
        const QByteArray bytes = rs.field(column).toByteArray();
        QFile file(path);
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
    if (!path.isEmpty())
        QFile::remove(path);
    return loaded;
}

bool OpenBrandingRow(std::unique_ptr<db::Recordset>& row) {
    const QString path = sys::programFile(schema::fileName(schema::DbFile::Package));
    if (!sys::fileExists(path))
        return false;
    row = std::make_unique<db::Recordset>(*db::Database::open(path), QStringLiteral("SELECT * FROM Develop ORDER BY rowid LIMIT 1"));
    return true;
}

}
