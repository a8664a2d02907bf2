#include "platform/ui/ErrorTrap.h"

#include "platform/ui/MessageBox.h"

namespace ui {

QString standardErrorText(qint64 number, const QString& description, ErrorBox variant) {
    const QString head = variant == ErrorBox::Information ? QStringLiteral("Information Message No. : ")
                                                          : QStringLiteral("Error No. : ");
    QString tail = QStringLiteral("If you continuously experience such errors then please contact your Program vendor.");
    if (variant != ErrorBox::Standard)
        tail += QLatin1Char(' ');
    return head + QString::number(number) + QLatin1Char('\n') + description + QStringLiteral("\n\n") + tail;
}

void showStandardError(qint64 number, const QString& description, ErrorBox variant) {
    // Once the data were restored elsewhere every later step fails the same way:
    // the desk says so once, in its own words, and then keeps quiet.
    if (number == err::DatabaseReplaced) {
        static bool told = false;
        if (!told)
            msgBox(description, OKOnly | Exclamation);
        told = true;
        return;
    }
    msgBox(standardErrorText(number, description, variant), OKOnly);
}

void showStandardError(const AppError& error, ErrorBox variant) {
    showStandardError(error.number(), error.description(), variant);
}

}
