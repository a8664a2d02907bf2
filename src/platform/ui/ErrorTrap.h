#pragma once

#include "platform/system/AppError.h"

#include <exception>
#include <utility>

namespace ui {

// The variants of the standard error box.
enum class ErrorBox {
    Standard,        // "Error No. : " ... "Program vendor."
    TrailingBlank,   // same, last sentence ends with one blank
    Information,     // "Information Message No. : " ... (with the trailing blank)
};

// Shows the standard error box for an error number and description.
void showStandardError(qint64 number, const QString& description, ErrorBox variant = ErrorBox::Standard);
void showStandardError(const AppError& error, ErrorBox variant = ErrorBox::Standard);
// Text of that box (for composing variants elsewhere).
QString standardErrorText(qint64 number, const QString& description, ErrorBox variant = ErrorBox::Standard);

// Runs a handler body; an error that escapes it is shown in the standard error box
// and the handler is abandoned. Returns false when it failed.
template <typename F>
bool errorTrap(F&& body, ErrorBox variant = ErrorBox::Standard) {
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        showStandardError(err::caught(), variant);
    }
    return false;
}

}
