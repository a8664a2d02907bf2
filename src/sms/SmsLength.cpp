/*
 * Counts a message as the gateway does and converts line breaks between the stored CR LF form and
 * the shown LF form.
 */
#include "sms/SmsLength.h"

#include <QRegularExpression>

namespace sms {

// For example, "a\nb" becomes "a\r\nb", which counts as 4.
int smsCharacters(const QString& text) { return int(storedLines(text).size()); }

// For example, 160 gives 319/160 = 1 and 161 gives 320/160 = 2.
int smsParts(int characters) { return characters <= 0 ? 0 : (characters + 159) / 160; }

QString storedLines(const QString& shown) {
    // "\r\n" is listed first, so a CR LF pair counts as one break and is not doubled.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString text = shown;
    return text.replace(lineBreak, QStringLiteral("\r\n"));
}

QString shownLines(const QString& stored) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r"));
    QString text = stored;
    return text.replace(lineBreak, QStringLiteral("\n"));
}

}
