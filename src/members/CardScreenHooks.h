#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace members {

class frmLibraryCard;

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
    // The automatic message to a new member, right after the card was saved and
    // while the screen still shows it; returns the gateway's answer or empty text.
    std::function<QString(const NewMember&)> sendNewMemberSms;
    // Runs after the success box of a new card, for what the sender could only
    // report once that box was closed.
    std::function<void()> afterNewMemberNotice;
    // "Print Identity Cards" and "Print List", each with the checked cards'
    // keys in list order.
    std::function<void(const QList<qint64>& cardIds)> printIdentityCards;
    std::function<void(const QList<qint64>& cardIds)> printCardList;
};

CardScreenHooks& cardScreenHooks();

}
