#include "circulation/CirculationScreens.h"

namespace circulation {
void registerScreens() {}
}
