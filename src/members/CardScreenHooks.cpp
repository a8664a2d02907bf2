#include "members/CardScreenHooks.h"

#include "core/Procedures.h"
#include "platform/system/AppError.h"

#include <exception>

namespace members {

CardScreenHooks& cardScreenHooks() {
    static CardScreenHooks hooks;
    return hooks;
}

void reportedStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const AppError& e) {
        core::ShowErrorInfo(double(e.number()), e.description());
    } catch (const std::exception& e) {
        core::ShowErrorInfo(5, QString::fromUtf8(e.what()));
    }
}

}
