#include "administration/AdministrationScreens.h"

namespace administration {
void registerScreens() {}
}
