/*
 * Implements the `VoucherScreenTest` fixture. `SetUp` seeds one group, two cards and three books,
 * and helpers type into named boxes, leave a field by Tab, click or Save, send timed keys to the
 * focused widget, or seed an already issued copy. Most helpers end by processing events, so the
 * screen's handlers have run before the test checks anything.
 */
#include "VoucherScreenFixture.h"

#include "CirculationData.h"
#include "circulation/VoucherRecord.h"
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/ui/KeyHelper.h"

#include <QKeyEvent>

void VoucherScreenTest::SetUp() {
    ProgramFolderTest::SetUp();
    // The IDs are kept in fixture members for the tests to refer to.
    group = testdata::addGroup("Class 5", 2, 14, 2);
    asha = testdata::addCard(11, "Asha", group);
    ravi = testdata::addCard(12, "Ravi", group);
    atlas = testdata::addBook("100", "Atlas", "BC-100");
    botany = testdata::addBook("101", "Botany");
    chemistry = testdata::addBook("102", "Chemistry");
}

void VoucherScreenTest::pressEnter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
    // Processing events lets whatever Return triggered finish before the caller's next check.
    QApplication::processEvents();
}

void VoucherScreenTest::enter(const QString& name, const QString& text) {
    QLineEdit* b = box(name);
    b->setFocus();
    // Clearing first makes the typed text replace the box's contents instead of adding to them.
    b->clear();
    QTest::keyClicks(b, text);
    pressEnter(b);
}

// Each key gets a press and a release stamped `startMs`, then `startMs` + `gapMs`, and so on.
// Events are only processed between keys when the gap exceeds `ScanKeyGapMs`, so closer keys all
// arrive before any handler runs.
void VoucherScreenTest::keysAt(const QString& keys, quint64 startMs, int gapMs) {
    QApplication::processEvents();
    quint64 at = startMs;
    for (const QChar c : keys) {
        // '\r' maps to Return, and every other character goes through `asciiToKey`.
        const int key = c == u'\r' ? int(Qt::Key_Return) : int(QTest::asciiToKey(c.toLatin1()));
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(c));
            event.setTimestamp(at);
            // Each event goes to whatever widget holds focus at that moment, so a Tab moves the
            // rest of the keys along with it. With no focus, the key is dropped.
            if (QWidget* focus = QApplication::focusWidget())
                QApplication::sendEvent(focus, &event);
        }
        if (gapMs > ui::KeyHelper::ScanKeyGapMs)
            QApplication::processEvents();
        at += quint64(gapMs);
    }
    QApplication::processEvents();
}

QString VoucherScreenTest::focused() const {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// Unlike `enter`, this presses no Return, so the field's Enter handling waits for `leave`.
void VoucherScreenTest::type(const QString& name, const QString& text) {
    QLineEdit* b = box(name);
    b->setFocus();
    b->clear();
    QTest::keyClicks(b, text);
}

const char* VoucherScreenTest::named(Leaving way) {
    switch (way) {
    case Leaving::ByTab: return "Tab";
    case Leaving::ByClick: return "a click";
    case Leaving::BySave: return "Save";
    }
    // Reached only for a value outside the enum.
    return "";
}

void VoucherScreenTest::leave(const QString& from, Leaving way, const QString& to) {
    if (way == Leaving::ByTab)
        QTest::keyClick(box(from), Qt::Key_Tab);
    else
        QTest::mouseClick(way == Leaving::ByClick ? static_cast<QWidget*>(box(to)) : button("cmdAdd"), Qt::LeftButton);
    QApplication::processEvents();
}

QString VoucherScreenTest::typeAndLeave(Leaving way, const QString& card, const QString& copy) {
    click("cmdAdd");
    responder->clear();
    type("txtCardNo", card);
    QString name;
    // With Save, the card box is never left on its own: one save click ends both fields, and the
    // returned name stays empty.
    if (way != Leaving::BySave) {
        leave("txtCardNo", way, "txtAccessionNo");
        name = box("txtName")->text();
    }
    type("txtAccessionNo", copy);
    leave("txtAccessionNo", way, "txtSrNo");
    return name;
}

// Seeds an issued loan: the voucher's serial equals its ID and it copies the card's number and
// name, then the book is marked out under that voucher with an empty remark.
void VoucherScreenTest::lend(qint64 voucherId, qint64 card, qint64 book, const QDate& date) {
    testdata::addVoucher(voucherId, "Issue", date, voucherId, card, book);
    const QVariant cardNo = core::mainDb().scalar("SELECT CardNo FROM Card WHERE CardID = ?", {card});
    const QVariant name = core::mainDb().scalar("SELECT Name FROM Card WHERE CardID = ?", {card});
    core::mainDb().execute("UPDATE Voucher SET CardNo = ?, Name = ? WHERE VoucherID = ?", {cardNo, name, voucherId});
    circulation::markCopyIssued(core::mainDb(), book, voucherId, name.toString(), "", card, cardNo.toLongLong(), date);
}
