#pragma once

#include <QPixmap>
#include <QString>

#include <memory>

namespace db {
class Recordset;
}

namespace core {

// Loads the picture stored (as the bytes of an image file) in a column of the
// recordset's current row, through a temporary file that is always removed.
// True when `target` now holds the picture; otherwise it keeps what it had.
bool LoadPictureFromField(QPixmap& target, const db::Recordset& rs, const QString& column);

// The picture in an image file; error 481 ("Invalid picture") when the file
// holds none.
QPixmap LoadPictureFile(const QString& path);

// The first row of the branding database's Develop table, when the file exists;
// returns false when there is no branding database.
bool OpenBrandingRow(std::unique_ptr<db::Recordset>& row);

}
