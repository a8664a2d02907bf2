#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace members {

class frmLibraryCard;

using SmsReply = std::function<void(const QString& answer)>;

// The card just saved, as the new-member message needs it.
struct NewMember {
    qint64 cardId = 0;
    QString contact1, contact2;
};

// The card screen's SMS and printing actions belong to their own parts of the
// program, which plug in here at start-up; an unset hook does nothing.
struct CardScreenHooks {
    // Fills the SMS panel (`fraSMS`) and its template list while the screen loads.
    std::function<void(frmLibraryCard&)> loadSmsTemplates;
    // The automatic message to a new member, right after the card was saved:
    // reads what it needs before it returns and hands the gateway's answer, or
    // empty text, to the reply once, when it comes.
    std::function<void(const NewMember&, SmsReply)> sendNewMemberSms;
    // Runs after the success box of a new card, for what the sender could only
    // report once that box was closed.
    std::function<void()> afterNewMemberNotice;
    // "Print Identity Cards" and "Print List", each with the checked cards'
    // keys in list order.
    std::function<void(const QList<qint64>& cardIds)> printIdentityCards;
    std::function<void(const QList<qint64>& cardIds)> printCardList;
};

CardScreenHooks& cardScreenHooks();

// Starts a message through `start`, which hands the gateway's answer to the
// reply now or later. A start that fails first is reported and replies empty
// text; `reply` runs exactly once, also when it fails itself.
void startSms(const std::function<void(const SmsReply&)>& start, const SmsReply& reply);

}
