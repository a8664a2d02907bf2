#include "printing/PrintingScreens.h"

namespace printing {
void registerScreens() {}
}
