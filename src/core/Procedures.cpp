/*
 * Shared helpers for screens: key filters that zero any key outside an allowed set, and formatting
 * that shows a box and returns "" on a value it cannot format. Two readers take the input language
 * and font from the first Options row. Error reporting ends here: reportedStep catches any
 * exception and passes it to ShowErrorInfo.
 */
#include "core/Procedures.h"

#include "core/Databases.h"
#include "platform/db/Recordset.h"
#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Process.h"
#include "platform/system/Settings.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/values/Formats.h"

#include <cmath>
#include <exception>

namespace core {

namespace {
bool isDigit(int keyAscii) { return keyAscii >= '0' && keyAscii <= '9'; }
}

void KeyPressDecimal(int& keyAscii) {
    // Setting the key to zero swallows it, so the box never sees that character; Backspace stays
    // allowed so typed text can still be erased.
    if (!(keyAscii == '.' || isDigit(keyAscii) || keyAscii == ui::AsciiBackspace))
        keyAscii = 0;
}

void KeyPressNumberList(int& keyAscii) {
    if (!(keyAscii == ',' || keyAscii == '-' || keyAscii == '.' || isDigit(keyAscii) || keyAscii == ui::AsciiBackspace))
        keyAscii = 0;
}

void KeyPressYesNo(int& keyAscii) {
    if (!(keyAscii == 'y' || keyAscii == 'Y' || keyAscii == 'n' || keyAscii == 'N' || keyAscii == ui::AsciiBackspace))
        keyAscii = 0;
}

namespace {
// The formatter has no box of its own; a Null amount is reported here.
QString reportNullAmount() {
    ui::msgBox(QStringLiteral("Invalid use of Null"));
    return {};
}
}

QString FormatAmount(const QVariant& amount, int decimals, bool leadingZero, bool brackets, bool grouping) {
    const auto text = values::formatAmountValue(amount, decimals, leadingZero, brackets, grouping);
    // formatAmountValue gives no text for a value it cannot format; the box is shown before the
    // empty string is returned.
    return text ? *text : reportNullAmount();
}

QString FormatValue(const QVariant& value, const QString& formatName) {
    const auto text = values::formatValue(value, formatName);
    return text ? *text : reportNullAmount();
}

namespace {
db::Recordset optionsRow() {
    // Only the row with the lowest rowid is read, whatever else the table holds.
    return db::Recordset(mainDb(), QStringLiteral("SELECT * FROM Options ORDER BY rowid LIMIT 1"));
}
}

QString LocalLanguage() {
    const db::Recordset rs = optionsRow();
    const QString language = rs.text(QStringLiteral("OT2"));
    // An empty value and "NONE" in any case both become "None", which LocalFontName maps to no
    // font.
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
    // Any other named language gets the same font as Hindi.
    return QStringLiteral("Shivaji01");
}

void ShowErrorInfo(double number, const QString& description) {
    // The number is rounded to the nearest integer for display and comparison, so 53.6 shows as
    // 54.
    const QString n = QString::number(qint64(std::nearbyint(number)));
    const QString head = QStringLiteral("Info No. : ") + n;
    if (qint64(std::nearbyint(number)) != err::MissingComponent) {
        ui::msgBox(head + QStringLiteral("\n\n") + description, ui::Information, head);
        return;
    }
    const QString tool = sys::shippedFile(QStringLiteral("Kestrin_Support.exe"));
    if (sys::fileExists(tool)) {
        // When the tool exists but cannot be started, a fixed file-not-found text replaces the
        // caller's description.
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
    } catch (...) {
        // Called inside catch(...), it turns the exception being handled, of any type, into an
        // AppError with a number and a description.
        const AppError e = err::caught();
        ShowErrorInfo(double(e.number()), e.description());
    }
    return false;
}

}
