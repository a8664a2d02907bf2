#pragma once

#include <functional>

class frmPendingBooks;

namespace printing {

// The pending-books list's SMS panel belongs to the SMS part of the program,
// which plugs in here at start-up; an unset hook does nothing.
struct PendingBooksHooks {
    // Sets the panel up on the screen's "fraSMS" frame with its "cmdSMS" button
    // and its checkable "LV1" list (row text: the copy's BookID). The list of
    // templates stays empty until the user asks for it. Call once, at load.
    std::function<void(frmPendingBooks& screen)> attachSmsPanel;
};

PendingBooksHooks& pendingBooksHooks();

}
