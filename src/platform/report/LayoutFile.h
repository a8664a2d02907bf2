#pragma once

#include "platform/report/ReportLayout.h"

#include <QByteArray>
#include <QStringList>

namespace report {

// Error number of a layout file that cannot be read as one.
inline constexpr qint64 BadLayoutFile = 321;

// Reads a layout file (docs/report-layouts.md). A missing file is AppError 53
// naming it; a malformed one is BadLayoutFile naming the file and the line. When
// `columns` is not empty, every field must show one of them.
Layout readLayoutFile(const QString& path, const QStringList& columns = {});
// The same from text; `fileName` names the file in error texts.
Layout parseLayout(const QByteArray& text, const QString& fileName, const QStringList& columns = {});
// Writes a layout in the file format (tests and the shipped files are checked with it).
QByteArray layoutToText(const Layout& layout);

}
