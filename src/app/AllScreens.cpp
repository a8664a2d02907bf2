/*
 * Fills the screen registry by calling the registerScreens function of each program part once,
 * core first and the school office last. Both runProgram and main call it before core::Main, so
 * every screen can be found once start-up begins opening them.
 */
#include "app/AllScreens.h"

#include "administration/AdministrationScreens.h"
#include "catalogue/CatalogueScreens.h"
#include "circulation/CirculationScreens.h"
#include "core/CoreScreens.h"
#include "members/MembersScreens.h"
#include "printing/PrintingScreens.h"
#include "registers/RegistersScreens.h"
#include "schooloffice/SchoolofficeScreens.h"
#include "shell/ShellScreens.h"
#include "sms/SmsScreens.h"
#include "utilities/UtilitiesScreens.h"

// Must run before core::Main. A part added to the program needs its own call here, or its screens
// are never registered.
void registerAllScreens() {
    core::registerScreens();
    shell::registerScreens();
    catalogue::registerScreens();
    members::registerScreens();
    circulation::registerScreens();
    registers::registerScreens();
    printing::registerScreens();
    sms::registerScreens();
    utilities::registerScreens();
    administration::registerScreens();
    schooloffice::registerScreens();
}
