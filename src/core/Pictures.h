#pragma once

#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QVariantHash>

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

// The product's branding, as stored (Null stays Null). Each reader asks only
// for its own columns: a file without one fails where that one is read
// (error 3265), not for the others.
class BrandingRow {
public:
    explicit BrandingRow(QVariantHash columns) : columns_(std::move(columns)) {}
    QVariant product() const { return field(QStringLiteral("Product")); }
    QVariant company() const { return field(QStringLiteral("Company")); }
    QVariant slogan() const { return field(QStringLiteral("OT1")); }
    QVariant comments() const { return field(QStringLiteral("OT2")); }
    QVariant mainPicture() const { return field(QStringLiteral("MainPicture")); }
    QVariant splashPicture() const { return field(QStringLiteral("SplashPicture")); }

private:
    QVariant field(const QString& column) const;
    QVariantHash columns_;   // by lower-case name, as a recordset finds them
};
bool ReadBrandingRow(std::optional<BrandingRow>& row);

}
