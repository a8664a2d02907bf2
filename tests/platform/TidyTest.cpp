#include "support/Tidy.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The layout check finds what a person would see: a cut caption, a cut button
// text and two controls on top of each other; a tidy screen has no fault.
TEST(Tidy, FindsCutTextsAndOverlapsOnly) {
    QWidget screen;
    screen.resize(400, 200);
    auto* cut = new QLabel(QStringLiteral("Withdrawl No && Date"), &screen);
    cut->setObjectName(QStringLiteral("lblCut"));
    cut->setGeometry(10, 10, 30, 20);
    auto* fits = new QLabel(QStringLiteral("Title"), &screen);
    fits->setObjectName(QStringLiteral("lblTitle"));
    fits->setGeometry(10, 40, 200, 20);
    auto* save = new QPushButton(QStringLiteral("&Save and close"), &screen);
    save->setObjectName(QStringLiteral("cmdSave"));
    save->setGeometry(10, 100, 40, 25);
    auto* close = new QPushButton(QStringLiteral("&Close"), &screen);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(30, 110, 120, 25);
    screen.show();
    QApplication::processEvents();

    const QStringList faults = untidiness(&screen);
    ASSERT_EQ(faults.size(), 3) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults[0].contains(QLatin1String("lblCut")));
    EXPECT_TRUE(faults[1].contains(QLatin1String("cmdSave")));
    EXPECT_TRUE(faults[2].contains(QLatin1String("cmdSave overlaps QPushButton cmdClose")));

    cut->setGeometry(10, 10, 300, 20);
    save->setGeometry(10, 140, 200, 25);
    EXPECT_TRUE(untidiness(&screen).isEmpty()) << untidiness(&screen).join(QLatin1Char('\n')).toStdString();
}

}
