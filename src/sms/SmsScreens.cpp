#include "sms/SmsScreens.h"

#include "sms/AutomaticSms.h"

namespace sms {
void registerScreens() { installAutomaticSenders(); }
}
