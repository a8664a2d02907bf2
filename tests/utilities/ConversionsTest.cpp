/*
 * Tests the unit conversion screen and its fixed-point number type. Values are typed into a unit's
 * box on its family's tab and confirmed with Enter. Every other box of that family is then filled
 * from a value kept in ConversionStore. That store outlives the screen, so SetUp resets it, and
 * the reopening test relies on it surviving a close. Results are shown to four decimal places and
 * rounded half to even, as the Fixed4 cases show. The clipboard writer can be swapped, so copying
 * can be checked and made to fail; TearDown restores the default writer.
 */
#include "support/Find.h"
#include "support/Pictures.h"
#include "support/ProgramFolderFixture.h"
#include "support/ShowScreen.h"

#include "utilities/ClipboardText.h"
#include "utilities/Conversions.h"
#include "utilities/Fixed4.h"
#include "utilities/frmConversions.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

using namespace utilities;

namespace {

class ConversionsTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // The store is shared across screens, so values left by an earlier test would otherwise
        // show up in this one.
        ConversionStore::instance().resetForTesting();
        screen = showClosingScreen<frmConversions>();
    }
    void TearDown() override {
        setClipboardWriterForTesting({});
        QLocale::setDefault(QLocale::c());
        ProgramFolderTest::TearDown();
    }
    QLineEdit* box(const char* name) { return mustFind<QLineEdit>(screen, name); }
    // Types into a box of the tab it is on, as a person must, and presses Enter.
    void enter(const char* name, const QString& text) {
        auto* tabs = mustFind<QTabWidget>(screen, "SSTab1");
        // The tab index is taken from the unit's family, so the tabs must be in the same order as
        // the Family values.
        tabs->setCurrentIndex(int(units()[unitIndex(QString::fromLatin1(name))].family));
        box(name)->setFocus();
        box(name)->setText(text);
        // Conversion happens on Return; setting the text alone leaves the other boxes as they
        // were.
        QTest::keyClick(box(name), Qt::Key_Return);
    }
    QString shown(const char* name) { return box(name)->text(); }
    // Boxes are listed in the order of units(), so the expected lists in the tests follow that
    // order.
    QStringList family(Family f) {
        QStringList out;
        for (const Unit& u : units())
            if (u.family == f)
                out << shown(u.box);
        return out;
    }
    frmConversions* screen = nullptr;
};

TEST_F(ConversionsTest, TheSystemsOwnFactorsGiveTheseResults) {
    struct Case { const char* box; const char* typed; std::vector<std::pair<const char*, const char*>> want; };
    // The expected figures come from the screen's own factors, not exact ones; for example 1 mile
    // gives 160900 cm. Values below half of 0.0001 show as 0, as with 1 cm in kilometres.
    const Case cases[] = {
        {"Centi", "1", {{"Milli", "10"}, {"Metre", "0.01"}, {"Kilo", "0"}, {"Inch", "0.3937"}, {"Feet", "0.0328"},
                        {"Yard", "0.0109"}, {"Mile", "0"}, {"Centi", "1"}}},
        {"Centi", "2.54", {{"Inch", "1"}}},
        {"Mile", "1", {{"Kilo", "1.609"}, {"Metre", "1609"}, {"Centi", "160900"}, {"Yard", "1760"},
                       {"Feet", "5280"}, {"Inch", "63360"}}},
        {"Centig", "100", {{"Faren", "212"}}},
        {"Faren", "32", {{"Centig", "0"}}},
        {"Faren", "-40", {{"Centig", "-40"}}},
        {"Faren", "0", {{"Centig", "-17.7778"}}},
        {"Months", "1", {{"Mins", "43800"}, {"Hours", "730"}, {"Days", "30.4167"}, {"Years", "0.0833"}}},
        {"Kilos", "1", {{"Gram", "1000"}, {"Tonne", "0.001"}, {"Ounce", "35"}, {"Pound", "2.205"},
                        {"Stone", "0.1575"}, {"Ton", "0.001"}}},
        {"Stone", "1", {{"Pound", "14"}, {"Ounce", "224"}, {"Gram", "6350.176"}, {"Kilos", "6.356"}}},
        {"Gallon", "1", {{"Millil", "4546"}, {"Letre", "4.546"}, {"Pint", "8"}, {"Quart", "4"}}},
        {"Sacre", "1", {{"SInch", "6272640"}, {"Sfeet", "43560"}, {"Scenti", "40471073.28"},
                        {"SMetre", "4047.1073"}, {"SHectare", "0.405"}, {"Smile", "0.0016"}}},
        {"Smile", "1", {{"Sacre", "640"}, {"SKilo", "2.59"}, {"SHectare", "259"}, {"Sfeet", "27878400"}}},
        {"SHectare", "1", {{"SMetre", "10000"}, {"Scenti", "100000000"}, {"SKilo", "0.01"}, {"Sacre", "2.471"},
                           {"Sfeet", "107640"}}},
        {"SKilo", "1", {{"Scenti", "10000000000"}, {"SHectare", "100"}, {"Sacre", "247.1"}}},
        {"Gram", "1.23456", {{"Gram", "1.2346"}}},
        {"Gram", " -0.00005 ", {{"Gram", "0"}}},
        {"Gram", "0.00015", {{"Gram", "0.0002"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        enter(c.box, QString::fromLatin1(c.typed));
        for (const auto& [target, value] : c.want)
            EXPECT_EQ(shown(target), QString::fromLatin1(value)) << target;
    }
}

TEST_F(ConversionsTest, BadInputStoresNothingAndShowsZerosInItsFamilyOnly) {
    enter("Kilos", "2");
    enter("Mile", "1");
    const QStringList distances = family(Family::Distance);
    const QStringList masses = family(Family::Mass);
    // The bad inputs are letters, an empty box, 16 digits and a group separator placed after the
    // decimal point.
    for (const char* bad : {"abc", "", "1234567890123456", "12,3.4"}) {
        SCOPED_TRACE(bad);
        enter("Gram", QString::fromLatin1(bad));
        EXPECT_EQ(family(Family::Mass), QStringList(7, "0"));
        EXPECT_EQ(family(Family::Distance), distances);
        enter("Faren", QString::fromLatin1(bad));
        // A rejected Fahrenheit value leaves Celsius at 0 and Fahrenheit at 32, which is zero
        // converted. No message box is shown for any of these inputs.
        EXPECT_EQ(family(Family::Temperature), (QStringList{"0", "32"}));
        EXPECT_TRUE(responder->boxes.isEmpty());
    }
    // A product beyond the range: the old kilometres stay beside the old distances.
    enter("Kilo", "100000000000");
    EXPECT_EQ(family(Family::Distance), QStringList(8, "0"));
    // Entering a value in another family refills the other tabs from the store, which shows that
    // nothing was stored for the overflowing input.
    enter("Secs", "60");
    EXPECT_EQ(family(Family::Distance), distances);
    EXPECT_EQ(family(Family::Mass), masses);
    EXPECT_EQ(shown("Mins"), "1");
}

TEST_F(ConversionsTest, CopyPutsTheStoredValuesOfTheTabInFrontOnTheClipboard) {
    QStringList copied;
    setClipboardWriterForTesting([&](const QString& text) {
        copied << text;
        return true;
    });
    auto* tabs = mustFind<QTabWidget>(screen, "SSTab1");
    // The screen opens on the Mass tab.
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Mass");
    tabs->setCurrentIndex(int(Family::Volume));
    // Nothing has been stored for volume yet, so each copied line reads 0.
    QTest::mouseClick(mustFind<QPushButton>(screen, "Command2"), Qt::LeftButton);
    enter("Centig", "100");
    tabs->setCurrentIndex(int(Family::Temperature));
    QTest::mouseClick(mustFind<QPushButton>(screen, "Command2"), Qt::LeftButton);
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied[0], "Conversion for volume...\r\n\r\nThe following volumes, all have the same value:\r\n\r\n"
                         "0 ml\r\n0 l\r\n0 pt\r\n0 qt\r\n0 gal");
    // Each unit goes on its own line with its symbol, and lines are joined with CRLF.
    EXPECT_EQ(copied[1], QString::fromUtf8("Conversion for temperature...\r\n\r\nThe following temperatures, have the "
                                           "same value:\r\n\r\n100 \u00B0c\r\n212 \u00B0f"));
    EXPECT_EQ(mustFind<QStatusBar>(screen, "StatusBar")->currentMessage(), "Ridadidozi Zerir");

    // A writer that returns false makes the screen show an OK-only box and change its status
    // message.
    setClipboardWriterForTesting([](const QString&) { return false; });
    QTest::mouseClick(mustFind<QPushButton>(screen, "Command2"), Qt::LeftButton);
    EXPECT_EQ(responder->texts(), QStringList{"The clipboard could not be written to"});
    EXPECT_EQ(responder->last().style, ui::OKOnly);
    EXPECT_EQ(mustFind<QStatusBar>(screen, "StatusBar")->currentMessage(), "Data not copied to clipboard...");
}

TEST_F(ConversionsTest, ReopeningShowsEmptyBoxesOnMassAndKeepsTheValues) {
    auto* tabs = mustFind<QTabWidget>(screen, "SSTab1");
    tabs->setCurrentIndex(0);
    enter("Mile", "1");
    savePicture(screen, "frmConversions-distance");
    QTest::mouseClick(mustFind<QPushButton>(screen, "Command1"), Qt::LeftButton);
    QApplication::processEvents();

    // A closed screen and a new one share the store, so after reopening the boxes are empty but
    // the values are kept.
    screen = showClosingScreen<frmConversions>();
    tabs = mustFind<QTabWidget>(screen, "SSTab1");
    EXPECT_EQ(tabs->currentIndex(), int(Family::Mass));
    EXPECT_EQ(family(Family::Distance), QStringList(8, ""));
    EXPECT_TRUE(mustFind<QStatusBar>(screen, "StatusBar")->currentMessage().isEmpty());
    enter("Gram", "1000");
    // Entering grams also refills the distance boxes from the mile stored before the screen was
    // closed.
    EXPECT_EQ(shown("Inch"), "63360");
    EXPECT_EQ(shown("Kilos"), "1");
    savePicture(screen, "frmConversions-mass");
}

TEST_F(ConversionsTest, CaptionsCarryTheirTipsAndTheStatusBarExplainsEachControl) {
    EXPECT_EQ(mustFind<QLabel>(screen, "lblKilo")->toolTip(), "Kilometres");
    EXPECT_EQ(mustFind<QLabel>(screen, "lblSacre")->toolTip(), "Acres");
    EXPECT_EQ(mustFind<QLabel>(screen, "lblTon")->text(), "Tons (2,240 lb)");
    auto* status = mustFind<QStatusBar>(screen, "StatusBar");
    EXPECT_EQ(status->toolTip(), "This Status Bar Tells You What Everything in Conversions Does");
    // Each control sets the status bar's message when the pointer enters it, and the form itself
    // sets the default message.
    QEvent enterEvent(QEvent::Enter);
    QApplication::sendEvent(box("Gram"), &enterEvent);
    EXPECT_EQ(status->currentMessage(), "Type in a number in the grams box and press enter.");
    QApplication::sendEvent(mustFind<QPushButton>(screen, "Command2"), &enterEvent);
    EXPECT_EQ(status->currentMessage(), "Copies the results to the clipboard, for use in word processors");
    QApplication::sendEvent(mustFind<QLabel>(screen, "Label18"), &enterEvent);
    EXPECT_EQ(status->currentMessage(), "Conversion Program");
    QApplication::sendEvent(screen, &enterEvent);
    EXPECT_EQ(status->currentMessage(), "Ridadidozi Zerir");
}

TEST(Fixed4Test, ReadsAndWritesFourPlacesWithinTheRange) {
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case { const char* text; bool german; std::optional<qint64> raw; };
    // The raw value is the number times 10,000, so qint64's limits give the largest and smallest
    // numbers that can be read. One ten-thousandth past the largest is rejected instead of being
    // clamped.
    for (const Case& c : {Case{"922337203685477.5807", false, std::numeric_limits<qint64>::max()},
                          Case{"-922337203685477.5808", false, std::numeric_limits<qint64>::min()},
                          Case{"922337203685477.5808", false, std::nullopt},
                          Case{"0.00025", false, 2}, Case{"0.00035", false, 4}, Case{"0.000250001", false, 3},
                          Case{"1,5", true, 15000}, Case{"1.5", true, std::nullopt}, Case{"-", false, std::nullopt},
                          Case{"1e3", false, std::nullopt}}) {
        SCOPED_TRACE(c.text);
        const auto v = Fixed4::fromText(QString::fromLatin1(c.text), c.german ? german : QLocale::c());
        ASSERT_EQ(v.has_value(), c.raw.has_value());
        if (v) {
            EXPECT_EQ(v->raw(), *c.raw);
        }
    }
    // Doubling the largest raw value overflows, so times returns no value.
    EXPECT_FALSE(Fixed4::fromRaw(std::numeric_limits<qint64>::max()).times(2));
    EXPECT_EQ(Fixed4::fromRaw(-12345).toText(german), "-1,2345");
    // Trailing zeros are dropped and no group separators are written: raw 1e14 is 1e10.
    EXPECT_EQ(Fixed4::fromRaw(100000000000000).toText(QLocale::c()), "10000000000");
}

}
