#pragma once

#include <QString>
#include <exception>

// The one error type of the program: a number the screens can branch on and
// the description shown in the error boxes.
class AppError : public std::exception {
public:
    AppError(qint64 number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toUtf8()) {}

    qint64 number() const { return number_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    qint64 number_;
    QString description_;
    QByteArray what_;
};

// Numbers that handlers branch on; they keep the meaning the old data engine gave them.
namespace err {
inline constexpr qint64 TypeMismatch = 13;
inline constexpr qint64 OutOfRange = 9;
inline constexpr qint64 Overflow = 6;
inline constexpr qint64 FileNotFound = 53;
inline constexpr qint64 NoCurrentRecord = 3021;
inline constexpr qint64 DuplicateKey = 3022;
inline constexpr qint64 CannotFindFile = 3024;
inline constexpr qint64 InvalidPassword = 3031;
inline constexpr qint64 NoSuchColumn = 3061;
inline constexpr qint64 ItemNotFound = 3265;
inline constexpr qint64 NotADatabase = 3343;
// A database laid out by a newer version of the program than this one.
inline constexpr qint64 NewerDatabase = 3041;
// The database file was replaced (restored) by another desk while this one had it open.
inline constexpr qint64 DatabaseReplaced = 1032;
// The disk holds no more room for a file being written.
inline constexpr qint64 DiskFull = 61;
// Another desk holds the database file locked for longer than we wait.
inline constexpr qint64 DatabaseInUse = 3260;
inline constexpr qint64 MissingComponent = 339;
// A fault of the program itself, not of the data or of what was typed.
inline constexpr qint64 InternalError = 51;

// A full disk, wherever it is met (a database, a workbook, a backup): one
// number and one text, naming the file that could not grow.
inline AppError diskFull(const QString& file) {
    return AppError(DiskFull, QStringLiteral("Disk full: there is no room left on the disk for '%1'. Nothing of this "
                                             "change was stored; make room on the disk and try again.")
                                  .arg(file));
}

// What a read or write of a row that is not there (any more) raises.
inline AppError noCurrentRecord() { return AppError(NoCurrentRecord, QStringLiteral("No current record.")); }

// Inside a catch block: the error being handled as ours. One that is not ours
// is number 5 with what it says of itself.
inline AppError caught() {
    try {
        throw;
    } catch (const AppError& e) {
        return e;
    } catch (const std::exception& e) {
        return AppError(5, QString::fromUtf8(e.what()));
    } catch (...) {
        return AppError(5, QStringLiteral("An unknown error occurred."));
    }
}
}
