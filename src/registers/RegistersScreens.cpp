#include "registers/RegistersScreens.h"

namespace registers {
void registerScreens() {}
}
