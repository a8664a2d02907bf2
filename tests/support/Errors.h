#pragma once

#include "platform/system/AppError.h"

#include <functional>

// The number of the AppError that `action` throws; 0 when it throws none.
inline qint64 errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}
