#pragma once

// How a failed check shows Qt values: as text, where GoogleTest alone dumps
// their bytes. GoogleTest finds these by argument-dependent lookup, so every
// test source sees them (the build includes this header first in each one):
// a value printed one way in one file and another way in the next would make
// two different printers of one type.

#include <iosfwd>

class QByteArray;
class QColor;
class QDate;
class QDateTime;
class QString;
class QTime;
class QVariant;

// Quoted; line breaks, tabs, quotes and characters that show nothing (control
// and format characters, spaces other than the plain one) are escaped, so two
// texts that differ only there look different.
void PrintTo(const QString& text, std::ostream* os);
// As GoogleTest shows a std::string: escaped bytes, then the text when it is UTF-8.
void PrintTo(const QByteArray& bytes, std::ostream* os);
// The type and the value ("QString: \"abc\"", "int: 5", "invalid", "null QDate").
void PrintTo(const QVariant& value, std::ostream* os);
void PrintTo(const QDate& date, std::ostream* os);
void PrintTo(const QTime& time, std::ostream* os);
void PrintTo(const QDateTime& moment, std::ostream* os);
void PrintTo(const QColor& color, std::ostream* os);
