/*
 * Builds the small widgets the voucher screens are made of, and moves data between a screen's
 * named boxes and the circulation records. Boxes are always reached by object name through boxOf,
 * so the names given when a frame is built must match the names the fillers, readers and clearers
 * search for. A box a screen lacks is skipped when filling or reading. Notices and navigation
 * results become message boxes, and the focus goes to the box the user has to correct.
 */
#include "circulation/VoucherWidgets.h"

#include "core/Databases.h"
#include "platform/system/Clock.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/QueryListModel.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>

namespace circulation {

// The stylesheet uses palette(link), so the label follows the application palette's link colour
// instead of a fixed colour.
ClickLabel::ClickLabel(const QString& text, const QString& name, QWidget* parent) : QLabel(text, parent) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline;"));
}

// The base handler runs first. clicked is emitted only for a left-button release inside the label,
// so a press dragged off the label and released elsewhere does nothing.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// The heading is four points larger than the inherited font. For example, a 9-point parent font
// gives a 13-point bold heading.
QLabel* newHeading(const QString& text, QWidget* parent) {
    auto* heading = new QLabel(text, parent);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    return heading;
}

// The name passed here is the one that boxOf, showMember, showCopy and readVoucherBoxes later
// search for, so it must match theirs exactly.
QLineEdit* addBox(QFormLayout* form, const QString& caption, const QString& name, QWidget* parent) {
    QLineEdit* box = ui::namedBox(name, parent);
    form->addRow(caption, box);
    return box;
}

QGroupBox* newFrame(const QString& caption, const QString& name, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    return frame;
}

namespace {
// The member and book details are shown, never typed: their frames stay disabled,
// but the details read in the normal colours instead of greyed out.
void readableWhileDisabled(QWidget* frame) {
    // Only the text and base roles get the active colour copied into the disabled group. Other
    // roles, such as button text, still grey out when disabled.
    QPalette p = frame->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::Base})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    frame->setPalette(p);
}
}

// The box names are the ones showMember fills and readVoucherBoxes reads, and the frame name is
// the one the screens know it by.
QGroupBox* newMemberFrame(QWidget* parent) {
    QGroupBox* frame = newFrame(QStringLiteral("Student Details"), QStringLiteral("Frame2"), parent);
    readableWhileDisabled(frame);
    auto* form = new QFormLayout(frame);
    addBox(form, QStringLiteral("Name"), QStringLiteral("txtName"), frame);
    addBox(form, QStringLiteral("Group"), QStringLiteral("txtGroupName"), frame);
    addBox(form, QStringLiteral("Roll No."), QStringLiteral("txtRollNo"), frame);
    addBox(form, QStringLiteral("Contact No. 1"), QStringLiteral("txtContact1"), frame);
    addBox(form, QStringLiteral("Contact No. 2"), QStringLiteral("txtContact2"), frame);
    addBox(form, QStringLiteral("Remarks"), QStringLiteral("txtRemarks"), frame);
    return frame;
}

QGroupBox* newBookFrame(QWidget* parent) {
    QGroupBox* frame = newFrame(QStringLiteral("Book Details"), QStringLiteral("Frame3"), parent);
    readableWhileDisabled(frame);
    auto* form = new QFormLayout(frame);
    // Each pair is a caption and then an object name. All of them are ASCII, so QLatin1String is
    // enough.
    const char* boxes[][2] = {{"Title", "txtTitle"}, {"Author", "txtAuthor"}, {"Subject", "txtSubject"},
                              {"Publisher", "txtPublisher"}, {"Edition", "txtEdition"}, {"Year", "txtYear"},
                              {"Pages", "txtPages"}, {"Vol", "txtVol"}};
    for (const auto& b : boxes)
        addBox(form, QLatin1String(b[0]), QLatin1String(b[1]), frame);
    return frame;
}

// The model is reparented to the list, so it is deleted with it. Column 0 is hidden but still
// holds the key that pickedKey reads.
QTreeView* newSearchList(const QString& name, ui::QueryListModel* rows, QWidget* parent) {
    auto* list = new ui::PagedTreeView(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    rows->setParent(list);
    list->setModel(rows);
    list->setColumnHidden(0, true);
    return list;
}

// With no current row the first row's key is used. For example, in a three-row list with nothing
// selected, a pick gives row 0's key.
QString pickedKey(const QAbstractItemView* list) {
    const QAbstractItemModel* rows = list->model();
    if (rows->rowCount() == 0)
        return QString();
    const int row = list->currentIndex().isValid() ? list->currentIndex().row() : 0;
    return rows->index(row, 0).data().toString();
}

// findChild searches all descendants and returns null when no line edit has that name.
QLineEdit* boxOf(const QWidget* parent, const char* name) { return parent->findChild<QLineEdit*>(QLatin1String(name)); }

namespace {
// A name the screen lacks is skipped quietly.
void setBox(QWidget* screen, const char* name, const QString& text) {
    if (QLineEdit* box = boxOf(screen, name))
        box->setText(text);
}
}

// The card and group keys go into the hidden boxes as decimal text. When withCardNo is false,
// whatever the Card No. box holds stays untouched.
void showMember(QWidget* screen, const members::Card& c, bool withCardNo) {
    setBox(screen, "txtCardID", QString::number(c.cardId));
    setBox(screen, "txtName", c.name);
    setBox(screen, "txtGroupID", QString::number(c.groupId));
    setBox(screen, "txtGroupName", c.groupName);
    setBox(screen, "txtRollNo", c.rollNo);
    setBox(screen, "txtContact1", c.contact1);
    setBox(screen, "txtContact2", c.contact2);
    setBox(screen, "txtRemarks", c.remarks);
    if (withCardNo)
        setBox(screen, "txtCardNo", QString::number(c.cardNo));
}

// Every detail box is overwritten, so an empty field in the copy empties its box.
void showCopy(QWidget* screen, const CopyInfo& c) {
    setBox(screen, "txtBookID", QString::number(c.bookId));
    setBox(screen, "txtTitle", c.title);
    setBox(screen, "txtAuthor", c.author);
    setBox(screen, "txtSubject", c.subject);
    setBox(screen, "txtPublisher", c.publisher);
    setBox(screen, "txtEdition", c.edition);
    setBox(screen, "txtYear", c.year);
    setBox(screen, "txtPages", c.pages);
    setBox(screen, "txtVol", c.vol);
    setBox(screen, "txtAccessionNo", c.accessionNo);
}

// The date picker keeps its date, so callers set the date separately.
void clearBoxes(QWidget* screen) {
    for (QLineEdit* box : screen->findChildren<QLineEdit*>())
        if (box->objectName().startsWith(QLatin1String("txt")))   // not the date picker's own editor
            box->clear();
}

// A field whose box is missing keeps its default empty text. The date is taken from the picker,
// not from any box.
VoucherBoxes readVoucherBoxes(const QWidget* screen, const QDateEdit* date) {
    VoucherBoxes b;
    const std::pair<QString*, const char*> boxes[] = {
        {&b.voucherId, "txtVoucherId"}, {&b.cardId, "txtCardID"}, {&b.cardNo, "txtCardNo"},
        {&b.accessionNo, "txtAccessionNo"}, {&b.bookId, "txtBookID"}, {&b.groupId, "txtGroupID"}, {&b.srNo, "txtSrNo"},
        {&b.name, "txtName"}, {&b.groupName, "txtGroupName"}, {&b.rollNo, "txtRollNo"}, {&b.contact1, "txtContact1"},
        {&b.contact2, "txtContact2"}, {&b.remarks, "txtRemarks"}, {&b.title, "txtTitle"}, {&b.author, "txtAuthor"},
        {&b.subject, "txtSubject"}, {&b.publisher, "txtPublisher"}, {&b.edition, "txtEdition"}, {&b.year, "txtYear"},
        {&b.pages, "txtPages"}, {&b.vol, "txtVol"}};
    for (const auto& [field, name] : boxes)
        if (QLineEdit* box = boxOf(screen, name))
            *field = box->text();
    b.date = date->date();
    return b;
}

// The column names are collected in pair order, so texts[i] below belongs to the i-th pair. A
// stored date that is not valid shows as today.
void showVoucherRow(QWidget* screen, QDateEdit* date,
                    std::initializer_list<std::pair<const char*, const char*>> boxColumns) {
    QStringList columns;
    for (const auto& [box, column] : boxColumns)
        columns << QLatin1String(column);
    const HandedOffVoucher shown = handedOffVoucher(columns);
    int i = 0;
    for (const auto& [box, column] : boxColumns)
        setBox(screen, box, shown.texts[i++]);
    date->setDate(shown.date.isValid() ? shown.date : sys::today());
}

// The icon is Information only when the notice asks for it. The function returns true whenever a
// notice existed, even when no box gets the focus.
bool showNotice(QWidget* screen, const std::optional<Notice>& notice) {
    if (!notice)
        return false;
    ui::msgBox(notice->text, notice->informationIcon ? ui::Information : ui::OKOnly);
    QLineEdit* named = nullptr;
    if (notice->focus == FocusBox::CardNo) {
        named = boxOf(screen, "txtCardNo");
        // The card refused is not the card of the voucher: nothing of it may
        // stay to be saved or taken for the next scan's.
        for (const char* box : {"txtCardID", "txtGroupID", "txtName", "txtGroupName", "txtRollNo", "txtContact1",
                                "txtContact2", "txtRemarks"})
            boxOf(screen, box)->clear();
    } else if (notice->focus == FocusBox::AccessionNo) {
        // A refused copy leaves the book details on screen; only its box is focused.
        named = boxOf(screen, "txtAccessionNo");
    }
    if (named) {
        // Selected, so that the number scanned or typed again replaces it.
        named->setFocus();
        named->selectAll();
    }
    return true;
}

// The shown voucher's key is converted from text with numericValue before handOffVoucher moves
// from it.
bool stepVoucher(const QString& kind, VoucherMove move, const QString& shownVoucherId) {
    if (!handOffVoucher(core::mainDb(), kind, move, numericValue(shownVoucherId))) {
        ui::msgBox(QStringLiteral("No More Records"), ui::OKOnly | ui::Information, QStringLiteral("That's All"));
        return false;
    }
    return true;
}

}
