#pragma once

#include <QString>

namespace sys {

// A file name built from data (a barcode text, an accession number) with every
// separator, "..", control character and character a file name cannot hold
// replaced by "_"; never empty.
QString safeFileName(const QString& name);

// `folder`/`name` when `name` is a plain file name that stays inside `folder`
// (no separators, no "..", no control characters); empty text otherwise, so a
// name read from data can never reach another folder.
QString pathInside(const QString& folder, const QString& name);

}
