#include "core/CoreScreens.h"

namespace core {
void registerScreens() {}
}
