#pragma once

#include "platform/db/Database.h"
#include "support/Pictures.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

// Sets the library's information row of the main database.
void setLibrary(db::Database& main, const QString& name, const QVariant& email = QStringLiteral("desk@library.test"));
// The rows of one copy of the print table, each column by name, in the order written.
QList<QVariantMap> printRows(db::Database& database);
// Where the PDFs a test reads back go: the test program's own temporary folder.
QString outputFolder();
// Reads a Code 39 picture back from its top pixel row, `module` pixels a
// module: 13 modules a character between the start and stop characters.
QString decode39(const QImage& image, int module = 1);
