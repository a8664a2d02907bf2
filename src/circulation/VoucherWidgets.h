#pragma once

#include "circulation/CirculationLookups.h"
#include "circulation/IssueRules.h"
#include "circulation/VoucherRecord.h"
#include "circulation/VoucherNavigation.h"
#include "platform/db/Database.h"

#include <QLabel>
#include <QString>

class QLineEdit;
class QGroupBox;
class QFormLayout;
class QDateEdit;
class QAbstractItemView;
class QTreeView;

namespace ui {
class QueryListModel;
}

// Small pieces the two voucher screens build themselves from.
namespace circulation {

// A label that acts on a click, as the screens' links and "X" marks do.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    ClickLabel(const QString& text, const QString& name, QWidget* parent = nullptr);
signals:
    void clicked();
protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

QLabel* newHeading(const QString& text, QWidget* parent);
// A box under its caption in a form layout.
QLineEdit* addBox(QFormLayout* form, const QString& caption, const QString& name, QWidget* parent);
QGroupBox* newFrame(const QString& caption, const QString& name, QWidget* parent);

// The display-only frames of both voucher screens: "Student Details" (Frame2)
// and "Book Details" (Frame3), their boxes named after the columns they show.
QGroupBox* newMemberFrame(QWidget* parent);
QGroupBox* newBookFrame(QWidget* parent);
// A finder's result list over `rows`, which it owns from here on: flat rows,
// the first column the hidden key.
QTreeView* newSearchList(const QString& name, ui::QueryListModel* rows, QWidget* parent);
// The key a pick in a finder's list gives: the current row's, else the first
// row's; empty text when the list is empty.
QString pickedKey(const QAbstractItemView* list);
// A named box the screen built, found by its name.
QLineEdit* boxOf(const QWidget* parent, const char* name);

// Empties every box of the screen (hidden keys and finder boxes included).
void clearBoxes(QWidget* screen);
// The boxes both voucher screens share, read by their names.
VoucherBoxes readVoucherBoxes(const QWidget* screen, const QDateEdit* date);
// Fills the named boxes from the handed-over voucher (handedOffVoucher), pairs
// of box and column; the boxes change only once every column was read. Sets
// the date picker too.
void showVoucherRow(QWidget* screen, QDateEdit* date,
                    std::initializer_list<std::pair<const char*, const char*>> boxColumns);
// Shows a refusal (the application's title) and puts the focus where it
// sends the user; false when there is none.
bool showNotice(QWidget* screen, const std::optional<Notice>& notice);

// Fills the named boxes of a voucher screen from a card (the card number too
// when `withCardNo`) or from a copy (its accession number last).
void showMember(QWidget* screen, const members::Card& card, bool withCardNo);
void showCopy(QWidget* screen, const CopyInfo& copy);

// Moves ModifyVoucherRecordset to the voucher of `kind` that the button asks
// for; says "No More Records" and returns false when there is none.
bool stepVoucher(const QString& kind, VoucherMove move, const QString& shownVoucherId);

}
