#include "utilities/UtilitiesScreens.h"

namespace utilities {
void registerScreens() {}
}
