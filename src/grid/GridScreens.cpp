/*
 * An empty screen registration: calling registerScreens has no effect.
 */
#include "grid/GridScreens.h"

namespace grid {
void registerScreens() {}
}
