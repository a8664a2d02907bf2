/*
 * Registers the template screen, created anew on each show, and installs the automatic senders and
 * the send panels' hooks.
 */
#include "sms/SmsScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "sms/AutomaticSms.h"
#include "sms/SmsPanel.h"
#include "sms/frmSMSTemplate.h"

namespace sms {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmSMSTemplate"), [] { return new frmSMSTemplate; }, ui::Instance::NewEachTime);
    installAutomaticSenders();
    installSendPanels();
}
}
