#pragma once

#include "platform/system/AppError.h"

namespace grid {

// The numbered errors the grid raises towards its host.
namespace gerr {
inline constexpr qint64 Overflow = 6;
inline constexpr qint64 OutOfRange = 9;
inline constexpr qint64 DivisionByZero = 11;
inline constexpr qint64 TypeMismatch = 13;
inline constexpr qint64 InvalidUseOfNull = 94;
inline constexpr qint64 InvalidPropertyValue = 380;
}

// The error with its standard description; `detail`, when given, is added to it
// (for instance the store key whose value could not be read).
AppError GridError(qint64 number, const QString& detail = QString());

// Runs one step of a routine that carries on when the step fails with one of
// the program's own errors. Anything else is a fault and goes on to the caller.
template <typename F>
void skipFailure(F&& step) {
    try {
        step();
    } catch (const AppError&) {
    }
}

}
