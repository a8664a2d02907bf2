#pragma once

#include "platform/values/Numbers.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace core {

// Key filters: drop the key (set it to 0) unless it is allowed. Other boxes
// take every character: their text goes into bound parameters, never into SQL.
void KeyPressDecimal(int& keyAscii);      // digits . Backspace
void KeyPressNumberList(int& keyAscii);   // digits , - . Backspace
void KeyPressYesNo(int& keyAscii);        // y Y n N Backspace

// "#,##0.00" goes to FormatAmount; other names are date or number patterns.
QString FormatValue(const QVariant& value, const QString& formatName);
// Amount with the given decimals; Indian digit grouping; negatives " -x" or "(x)".
// On a value that cannot be formatted it shows the error's description and returns "".
QString FormatAmount(const QVariant& amount, int decimals = 2, bool leadingZero = true,
                     bool brackets = false, bool grouping = true);

// Numbers in their plain shortest form (15 significant digits): 2.5, 0, 10.
using values::plainNumber;

// The second input language of the settings row and its font.
QString LocalLanguage();
QString LocalFontName();

// Reports an error in an information box; error 339 starts the support tool.
void ShowErrorInfo(double number, const QString& description);

// Runs a step whose failure must not stop the caller: an error is reported
// once through ShowErrorInfo (any other exception as number 5) and the caller
// carries on. Returns whether the step finished.
bool reportedStep(const std::function<void()>& step);

}
