#include "shell/ShellScreens.h"

namespace shell {
void registerScreens() {}
}
