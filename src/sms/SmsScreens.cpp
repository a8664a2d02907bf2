#include "sms/SmsScreens.h"

namespace sms {
void registerScreens() {}
}
