/*
 * One hook table, created on first use and shared by every caller.
 */
#include "registers/RegisterSmsHooks.h"

namespace registers {

RegisterSmsHooks& registerSmsHooks() {
    static RegisterSmsHooks hooks;
    return hooks;
}

}
