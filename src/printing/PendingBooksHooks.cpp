/*
 * Holds the one PendingBooksHooks object, made on first use and shared by every caller.
 */
#include "printing/PendingBooksHooks.h"

namespace printing {

PendingBooksHooks& pendingBooksHooks() {
    static PendingBooksHooks hooks;
    return hooks;
}

}
