#include "schooloffice/SchoolofficeScreens.h"

namespace schooloffice {
void registerScreens() {}
}
