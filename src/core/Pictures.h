#pragma once

#include <QPixmap>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Recordset;
}

namespace core {

// Loads the picture stored (as the bytes of an image file) in a column of the
// recordset's current row, through a temporary file that is always removed.
// True when `target` now holds the picture; otherwise it keeps what it had.
bool LoadPictureFromField(QPixmap& target, const db::Recordset& rs, const QString& column);
// The same for a stored value already read.
bool LoadPictureFromValue(QPixmap& target, const QVariant& stored);

// The picture in an image file; error 481 ("Invalid picture") when the file
// holds none.
QPixmap LoadPictureFile(const QString& path);

// The product's branding, as stored (Null stays Null).
struct BrandingRow {
    QVariant product, company;
    QVariant slogan, comments;   // OT1, OT2
    QVariant mainPicture, splashPicture;
};
// The first row of the branding database's Develop table, when the file exists
// (nothing in `row` when the table is empty); returns false when there is no
// branding database.
bool ReadBrandingRow(std::optional<BrandingRow>& row);

}
