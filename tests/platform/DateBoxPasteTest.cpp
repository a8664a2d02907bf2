#include "platform/ui/DateBox.h"
#include "support/BoxResponder.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A date box as a screen holds it, its day selected, as it is when the person
// first comes to it.
struct PastingForm {
    QWidget form;
    ui::DateBox* date;
    explicit PastingForm(QDate shown) : date(new ui::DateBox(shown, &form)) {
        date->setDisplayFormat("dd-MM-yyyy");
        (new QVBoxLayout(&form))->addWidget(date);
        form.show();
        QApplication::setActiveWindow(&form);
        date->setFocus();
        date->setSelectedSection(QDateTimeEdit::DaySection);
    }
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(date, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }
    QString shown() const { return date->findChild<QLineEdit*>()->text(); }
};

}  // namespace

// A run of digits pasted whole is a date only with the format's digits: day,
// month and a year of four digits or of two. Any other count is refused by
// name and kept to be mended, never read with a year of the digits left over
// ("05032" is not the 5th of March 2002).
TEST(DateBoxPaste, ARunOfDigitsIsADateOnlyWithTheFormatsCountOfDigits) {
    const QDate start(2026, 3, 5);
    const struct {
        const char* pasted;
        QDate meant;   // none: refused
    } cases[] = {
        {"07032027", {2027, 3, 7}},  // eight digits: a year of four
        {"070327", {2027, 3, 7}},    // six: a year of two
        {"7", {2026, 3, 7}},         // into the day selected
        {"17", {2026, 3, 17}},
        {"05032", {}},               // a year of one digit
        {"0503202", {}},             // of three
        {"050320266", {}},           // of five
        {"0503", {}},                // no year
        {"050", {}},
        {"31042026", {}},            // no 31st of April
        {"00032026", {}},
        {"05132026", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        BoxResponder boxes;
        PastingForm s(start);
        s.paste(c.pasted);
        if (c.meant.isValid()) {
            EXPECT_EQ(s.date->date(), c.meant);
            EXPECT_EQ(s.shown(), c.meant.toString("dd-MM-yyyy"));
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
            EXPECT_TRUE(ui::typedDatesStand(&s.form));
            continue;
        }
        EXPECT_EQ(boxes.texts(), QStringList{QString(c.pasted) + " is not a valid date."});
        EXPECT_EQ(s.shown(), QString(c.pasted)) << "kept to be mended";
        EXPECT_EQ(s.date->date(), start);
        boxes.clear();
        EXPECT_FALSE(ui::typedDatesStand(&s.form));
        EXPECT_EQ(s.date->date(), start);
    }
}
