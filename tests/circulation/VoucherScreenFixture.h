#pragma once

#include "support/Find.h"
#include "support/ProgramFolderFixture.h"
#include "support/ShowScreen.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// A voucher screen shown offscreen over a library of one group, two cards and
// three copies.
class VoucherScreenTest : public ProgramFolderTest {
protected:
    void SetUp() override;

    template <typename Screen>
    Screen* open() {
        auto* s = showClosingScreen<Screen>();
        screen = s;
        return s;
    }

    // An issue voucher and its copy marked out, as the issue screen leaves them.
    static void lend(qint64 voucherId, qint64 card, qint64 book, const QDate& date);

    QLineEdit* box(const QString& name) { return mustFind<QLineEdit>(screen, name); }
    QPushButton* button(const QString& name) { return mustFind<QPushButton>(screen, name); }
    void click(const QString& name) { button(name)->click(); }
    // Types into a box and presses Enter there, then lets the queued Tab run.
    void enter(const QString& name, const QString& text);
    // Types into a box key by key, as a person does, and nothing more.
    void type(const QString& name, const QString& text);
    // How the person leaves a box: Tab, a click on another box, or a click on Save.
    enum class Leaving { ByTab, ByClick, BySave };
    static const char* named(Leaving way);
    // Leaves the box `from` as `way` says (a click lands on `to`), and lets
    // what follows run.
    void leave(const QString& from, Leaving way, const QString& to);
    // Add, then the card number and the copy typed, each box left as `way`
    // says (by Save, once both are typed); the name the screen showed once
    // the card's box was left (none when Save left it).
    QString typeAndLeave(Leaving way, const QString& card, const QString& copy);
    void pressEnter(QWidget* w);
    // Keys as they reach the focused control with the window system's times,
    // `gapMs` apart from `startMs` on ("\r" is Return): a scanner's burst, or
    // a person's typing with the loop's turns between the keys.
    static void keysAt(const QString& keys, quint64 startMs, int gapMs);
    QString focused() const;

    QWidget* screen = nullptr;
    qint64 group = 0, asha = 0, ravi = 0;
    qint64 atlas = 0, botany = 0, chemistry = 0;
};
