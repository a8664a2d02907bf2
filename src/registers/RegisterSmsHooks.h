#pragma once

#include <functional>

namespace registers {

class RegisterScreen;

// The registers' SMS panel belongs to the SMS part of the program, which plugs
// in here at start-up; an unset hook does nothing.
struct RegisterSmsHooks {
    // Sets the panel up on the register's frame (the first time) and lists the
    // templates of the register's message type; the last step of the load.
    std::function<void(RegisterScreen&)> loadSmsTemplates;
};

RegisterSmsHooks& registerSmsHooks();

}
