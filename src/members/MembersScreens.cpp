#include "members/MembersScreens.h"

namespace members {
void registerScreens() {}
}
