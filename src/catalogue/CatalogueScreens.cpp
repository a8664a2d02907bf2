#include "catalogue/CatalogueScreens.h"

namespace catalogue {
void registerScreens() {}
}
