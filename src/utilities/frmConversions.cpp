/*
 * A tabbed converter: each tab holds the unit boxes of one family, placed at the row and column
 * units() gives them. Pressing Enter in a box passes its text to ConversionStore::convert. On
 * success every box is rewritten from the store; on failure that family's boxes are reset.
 * Hovering a watched widget shows its text in the status bar through statusOf_ and the event
 * filter, and Command2 copies the current tab's family as text.
 */
#include "utilities/frmConversions.h"

#include "core/ScreenFrame.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "utilities/ClipboardText.h"
#include "utilities/Conversions.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace utilities {
namespace {
const QString Title = QStringLiteral("Ridadidozi Zerir");
// Tabs are families 0 to 5 in order, so a tab's index is its family number; Command2_Click casts
// the current index back to a Family.
constexpr int FamilyCount = 6;
}

frmConversions::frmConversions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmConversions"));
    setWindowTitle(QStringLiteral("Conversions"));

    Label18 = ui::namedLabel(QStringLiteral("Label18"), Title, this);
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPointSizeF(15.75);
    titleFont.setBold(true);
    Label18->setFont(titleFont);
    Label18->setAlignment(Qt::AlignCenter);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    for (int f = 0; f < FamilyCount; ++f)
        SSTab1->addTab(buildTab(f), familyTabCaption(Family(f)));
    SSTab1->setCurrentIndex(int(Family::Mass));

    Command2 = ui::namedButton(QStringLiteral("Command2"), QStringLiteral("Copy &Results To Clipboard"), this);
    Command1 = ui::namedButton(QStringLiteral("Command1"), QStringLiteral("&Close"), this);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setToolTip(QStringLiteral("This Status Bar Tells You What Everything in Conversions Does"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(Label18);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);

    keys_ = new ui::KeyHelper(this);
    for (int i = 0; i < boxes_.size(); ++i) {
        // The lambda captures the box's index, which Convert also uses as the unit's index in
        // units().
        keys_->onKeyDown(boxes_[i], [this, i](int& keyCode, int) {
            if (keyCode == ui::vbKeyReturn)
                Convert(i);
        });
        watchMouse(boxes_[i], QStringLiteral("Type in a number in the %1 box and press enter.")
                                  .arg(QString::fromLatin1(units()[i].statusWord)));
    }
    watchMouse(Command2, QStringLiteral("Copies the results to the clipboard, for use in word processors"));
    watchMouse(Command1, QStringLiteral("Quits conversions"));
    watchMouse(Label18, QStringLiteral("Conversion Program"));
    watchMouse(StatusBar, QStringLiteral("This Status Bar Tells You What Everything in Conversions Does"));
    // The form, the tab widget and every page show the title, so moving off a control puts the
    // title back.
    watchMouse(this, Title);
    watchMouse(SSTab1, Title);
    for (int f = 0; f < FamilyCount; ++f)
        watchMouse(SSTab1->widget(f), Title);

    connect(Command2, &QPushButton::clicked, this, &frmConversions::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmConversions::Command1_Click);
}

QWidget* frmConversions::buildTab(int family) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(10);
    // Each unit takes three grid columns: caption, box and an empty one. Column 2 is that 20-pixel
    // gap, so a unit in column 1 sits in grid columns 3 and 4.
    grid->setColumnMinimumWidth(2, 20);
    for (const Unit& u : units()) {
        if (int(u.family) != family)
            continue;
        auto* caption = new QLabel(QString::fromUtf8(u.caption), page);
        caption->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(u.box));
        caption->setToolTip(captionTip(u));
        auto* box = ui::namedBox(QString::fromLatin1(u.box), page);
        box->setMinimumWidth(130);
        grid->addWidget(caption, u.row, u.column * 3);
        grid->addWidget(box, u.row, u.column * 3 + 1);
        boxes_ << box;
    }
    // Stretch below row 4 keeps the rows at the top of a taller page.
    grid->setRowStretch(4, 1);
    return page;
}

void frmConversions::watchMouse(QWidget* widget, const QString& status) {
    statusOf_.insert(widget, status);
    // Mouse tracking makes MouseMove arrive without a button held; a second call for the same
    // widget replaces its text.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

bool frmConversions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        const auto it = statusOf_.constFind(watched);
        if (it != statusOf_.constEnd())
            setStatus(*it);
    }
    // The filter only watches, so every event still goes on to QWidget.
    return QWidget::eventFilter(watched, event);
}

void frmConversions::setStatus(const QString& text) { StatusBar->showMessage(text); }

void frmConversions::Convert(int unit) {
    const QLocale locale;
    if (ConversionStore::instance().convert(unit, boxes_[unit]->text(), locale)) {
        ShowAllConversions();
        return;
    }
    const Family family = units()[unit].family;
    // On a failed conversion every box of the unit's family is reset: "32" in the box named
    // "Faren" and "0" in the others.
    for (int i = 0; i < UnitCount; ++i)
        if (units()[i].family == family)
            boxes_[i]->setText(QString::fromLatin1(units()[i].box) == QLatin1String("Faren") ? QStringLiteral("32")
                                                                                            : QStringLiteral("0"));
}

void frmConversions::ShowAllConversions() {
    const QLocale locale;
    for (int i = 0; i < UnitCount; ++i)
        boxes_[i]->setText(ConversionStore::instance().value(i).toText(locale));
}

void frmConversions::Command2_Click() {
    setStatus(QStringLiteral("Copying to clipboard..."));
    const QString text = ConversionStore::instance().familyText(Family(SSTab1->currentIndex()), QLocale());
    // On failure the status says so and stays; only a successful copy puts the title back.
    if (!putClipboardText(text)) {
        ui::msgBox(QStringLiteral("The clipboard could not be written to"), ui::OKOnly);
        setStatus(QStringLiteral("Data not copied to clipboard..."));
        return;
    }
    setStatus(Title);
}

void frmConversions::Command1_Click() {
    setStatus(QStringLiteral("Exiting..."));
    core::unloadScreen(this);
}

}
