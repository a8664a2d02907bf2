#include "core/Procedures.h"

#include "core/Databases.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Process.h"
#include "platform/system/Settings.h"
#include "platform/ui/MessageBox.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <exception>

namespace core {

void KeyPressNoSqlChars(int& keyAscii) {
    if (keyAscii == 93 || keyAscii == 39 || keyAscii == 35 || keyAscii == 91)
        keyAscii = 0;
}

void KeyPressDecimal(int& keyAscii) {
    if (!(keyAscii == 46 || (keyAscii >= 48 && keyAscii <= 57) || keyAscii == 8))
        keyAscii = 0;
}

void KeyPressNumberList(int& keyAscii) {
    if (!((keyAscii >= 44 && keyAscii <= 46) || (keyAscii >= 48 && keyAscii <= 57) || keyAscii == 8))
        keyAscii = 0;
}

void KeyPressYesNo(int& keyAscii) {
    if (!(keyAscii == 'y' || keyAscii == 'Y' || keyAscii == 'n' || keyAscii == 'N' || keyAscii == 8))
        keyAscii = 0;
}

namespace {

QString indianGrouping(QString digits) {
    if (digits.size() < 4)
        return digits;
    QString out = digits.right(3);
    digits.chop(3);
    while (digits.size() > 2) {
        out = digits.right(2) + QLatin1Char(',') + out;
        digits.chop(2);
    }
    return digits + QLatin1Char(',') + out;
}

// Old-style format pattern to a Qt date pattern: mm is the month unless it follows h.
QString qtDatePattern(const QString& pattern) {
    QString out;
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        if (QStringView(pattern).mid(i).startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive)) {
            out += QStringLiteral("AP");
            i += 5;
            continue;
        }
        const QChar c = pattern[i];
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('m')) {
            out += QString(run, afterHour && run <= 2 ? QLatin1Char('m') : QLatin1Char('M'));
        } else if (lower == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
        } else if (lower == QLatin1Char('h')) {
            out += QString(run, QLatin1Char('H'));
            afterHour = true;
        } else if (lower == QLatin1Char('d') || lower == QLatin1Char('y') || lower == QLatin1Char('s')) {
            out += QString(run, lower);
        } else {
            if (c.isLetter())
                out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
            else
                out += QString(run, c);
        }
        if (lower.isLetter() && lower != QLatin1Char('h'))
            afterHour = false;
        i += run;
    }
    return out;
}

}

QString FormatAmount(const QVariant& amount, int decimals, bool leadingZero, bool brackets, bool grouping) {
    if (amount.isNull()) {
        ui::msgBox(QStringLiteral("Invalid use of Null"));
        return {};
    }
    // The amount is the number its text starts with ("1,234" reads as 1).
    const double value = std::round(db::Val(amount) * 10000.0) / 10000.0;
    const bool negative = value < 0;
    QString s = QString::number(std::fabs(value), 'f', decimals);
    if (!leadingZero && s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    if (grouping && !(value > -1 && value < 1)) {
        const int point = s.indexOf(QLatin1Char('.'));
        const QString integer = point < 0 ? s : s.left(point);
        const QString rest = point < 0 ? QString() : s.mid(point);
        s = indianGrouping(integer) + rest;
    }
    if (negative && value != 0)
        s = brackets ? QLatin1Char('(') + s + QLatin1Char(')') : QStringLiteral(" -") + s;
    return s;
}

QString FormatValue(const QVariant& value, const QString& formatName) {
    if (formatName == QLatin1String("#,##0.00"))
        return FormatAmount(value, 2, true, false, true);

    static const QRegularExpression numberPattern(QStringLiteral(R"(^[#0,]*(\.[0#]*)?$)"));
    if (numberPattern.match(formatName).hasMatch() && !formatName.isEmpty()) {
        const int point = formatName.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : int(formatName.size() - point - 1);
        const double number = db::Val(value);
        if (formatName.contains(QLatin1Char(','))) {
            QLocale english(QLocale::English);
            return english.toString(number, 'f', decimals);
        }
        return QString::number(number, 'f', decimals);
    }

    QDateTime when;
    if (value.typeId() == QMetaType::QDate)
        when = QDateTime(value.toDate(), QTime(0, 0));
    else if (value.typeId() == QMetaType::QDateTime)
        when = value.toDateTime();
    else {
        const QString text = value.toString();
        when = QDateTime::fromString(text, Qt::ISODate);
        if (!when.isValid())
            when = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    }
    if (!when.isValid())
        return value.toString();
    return QLocale(QLocale::English).toString(when, qtDatePattern(formatName));
}

namespace {
db::Recordset optionsRow() {
    return db::Recordset(MainDatabase, QStringLiteral("SELECT * FROM Options ORDER BY rowid LIMIT 1"));
}
}

QString plainNumber(double value) { return QString::number(value, 'g', 15); }

QString LocalLanguage() {
    const db::Recordset rs = optionsRow();
    const QString language = rs.text(QStringLiteral("OT2"));
    if (language.isEmpty() || language.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("None");
    return language;
}

QString LocalFontName() {
    {
        const db::Recordset rs = optionsRow();
        const QString font = rs.text(QStringLiteral("OT3"));
        if (!font.isEmpty())
            return font;
    }
    const QString language = LocalLanguage();
    if (language == QLatin1String("Punjabi")) return QStringLiteral("LMP_Amrik");
    if (language == QLatin1String("Hindi")) return QStringLiteral("Shivaji01");
    if (language == QLatin1String("English")) return QStringLiteral("Trebuchet MS");
    if (language == QLatin1String("None") || language.isEmpty()) return {};
    return QStringLiteral("Shivaji01");
}

void ShowErrorInfo(double number, const QString& description) {
    const QString n = QString::number(qint64(std::nearbyint(number)));
    const QString head = QStringLiteral("Info No. : ") + n;
    if (qint64(std::nearbyint(number)) != err::MissingComponent) {
        ui::msgBox(head + QStringLiteral("\n\n") + description, ui::Information, head);
        return;
    }
    const QString tool = sys::programFile(QStringLiteral("Kestrin_Support.exe"));
    if (sys::fileExists(tool)) {
        if (!sys::startProgram(tool))
            ui::msgBox(QStringLiteral("Info No. : 53\nFile not found\n\n"
                                      "If you continuously experience such errors then please contact your Program vendor."),
                       ui::Information);
        return;
    }
    const QString site = sys::setting(QStringLiteral("Support/WebAddress"), QStringLiteral("your program vendor's web site")).toString();
    ui::msgBox(head + QStringLiteral("\n\n") + description +
                   QStringLiteral("\n\nYou need to Install 'Kestrin_Support' to continue\nDownload 'Kestrin_Support' From ") +
                   site + QStringLiteral(" and enjoy"),
               ui::Information, QStringLiteral("Please install Kestrin Support to continue"));
}

bool reportedStep(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const AppError& e) {
        ShowErrorInfo(double(e.number()), e.description());
    } catch (const std::exception& e) {
        ShowErrorInfo(5, QString::fromUtf8(e.what()));
    }
    return false;
}

}
