/*
 * Shows one month as a six-by-seven grid of 42 day labels inside Picture3, chosen with the month
 * and year lists or their arrow buttons. The constructor builds the widgets, wires the signals,
 * then runs Form_Load to fill the lists and show today's month. Every change of either list ends
 * in MonthList_Click, which rebuilds ShownDate from the lists' texts, then recaptions, redraws and
 * borders the picked day again. The picked day is held as a cell's text, not as a date, so the
 * same day number stays bordered in another month.
 */
#include "utilities/frmCalendar.h"

#include "core/ScreenFrame.h"
#include "platform/system/Clock.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/NamedWidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace utilities {
namespace {

// These bound the years YearList offers, one item each. A year's index in the list is the year
// minus FirstYear, and the arrow handlers stop at both ends.
constexpr int FirstYear = 1899;
constexpr int LastYear = 2101;
constexpr qint64 DayColour = 0x80000016;   // the light 3-D colour of the system
constexpr qint64 TodayColour = 12640511;

// Twips of the grid inside Picture3.
constexpr int CellWidth = 375, CellHeight = 315, ColumnStep = 480, GridLeft = 165, HeadingTop = 90;
// Tops of the six week rows, in twips; the gaps alternate between 390 and 420, so the rows are not
// evenly spaced.
constexpr int RowTops[] = {510, 900, 1320, 1710, 2130, 2520};

int px(double twips) { return ui::twipsToPixels(twips); }

QIcon arrow(bool up) {
    QPixmap pixmap(7, 4);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPolygonF tip = up ? QPolygonF({QPointF(0, 4), QPointF(7, 4), QPointF(3.5, 0)})
                             : QPolygonF({QPointF(0, 0), QPointF(7, 0), QPointF(3.5, 4)});
    p.drawPolygon(tip);
    return QIcon(pixmap);
}

// The buttons take no focus, so a click leaves focus where it was; the step handlers then put it
// on the list they changed.
QPushButton* stepButton(const QString& name, bool up, int widthTwips, QWidget* parent) {
    auto* b = ui::namedButton(name, QString(), parent);
    b->setIcon(arrow(up));
    b->setIconSize(QSize(7, 4));
    b->setFixedSize(px(widthTwips), px(135));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}

int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

// QDate numbers Monday 1 to Sunday 7; the modulo and plus one shift that so Sunday is 1, Monday 2
// and Saturday 7.
int firstWeekday(int year, int month) { return QDate(year, month, 1).dayOfWeek() % 7 + 1; }

frmCalendar::frmCalendar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(px(60), px(60), px(60), px(60));
    layout->setSpacing(px(60));
    layout->addWidget(buildTopRow());
    layout->addWidget(buildGrid(), 1);
    // Out of view below the client area: it is there for Esc.
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), this);
    cmdClose->setGeometry(px(120), px(4680), px(1200), px(375));
    setFixedSize(px(3720), px(4140));

    keys_ = new ui::KeyHelper(this);
    keys_->setCancelButton(cmdClose);
    // A step button's setCurrentIndex fires these same signals, so the arrows redraw through the
    // list handlers and not on their own.
    connect(MonthList, &QComboBox::currentIndexChanged, this, &frmCalendar::MonthList_Click);
    connect(YearList, &QComboBox::currentIndexChanged, this, &frmCalendar::YearList_Click);
    connect(MonthDn, &QPushButton::clicked, this, &frmCalendar::MonthDn_Click);
    connect(Monthup, &QPushButton::clicked, this, &frmCalendar::MonthUp_Click);
    connect(YearDn, &QPushButton::clicked, this, &frmCalendar::YearDn_Click);
    connect(YearUp, &QPushButton::clicked, this, &frmCalendar::YearUp_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCalendar::cmdClose_Click);
    Form_Load();
}

QWidget* frmCalendar::buildTopRow() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(px(45));
    MonthYearLabel = ui::namedLabel(QStringLiteral("MonthYearLabel"), QStringLiteral("A label for Mon + Yr"), row);
    QFont bold(QStringLiteral("Arial"), 9, QFont::Bold);
    MonthYearLabel->setFont(bold);
    MonthYearLabel->setAlignment(Qt::AlignCenter);
    MonthYearLabel->setAutoFillBackground(true);
    QPalette lp = MonthYearLabel->palette();
    lp.setColor(QPalette::Window, Qt::black);
    lp.setColor(QPalette::WindowText, QColor(0, 255, 0));
    MonthYearLabel->setPalette(lp);
    MonthYearLabel->setMinimumWidth(px(1290));
    MonthYearLabel->setFixedHeight(px(315));

    auto stepBox = [&](const QString& name, QPushButton*& up, QPushButton*& down, const QString& upName,
                       const QString& downName, int width) {
        auto* box = new QFrame(row);
        box->setObjectName(name);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        up = stepButton(upName, true, width, box);
        down = stepButton(downName, false, width, box);
        v->addWidget(up);
        v->addWidget(down);
        return box;
    };
    QPalette navy = palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    MonthList = new QComboBox(row);
    MonthList->setObjectName(QStringLiteral("MonthList"));
    MonthList->setPalette(navy);
    YearList = new QComboBox(row);
    YearList->setObjectName(QStringLiteral("YearList"));
    YearList->setPalette(navy);
    Picture1 = stepBox(QStringLiteral("Picture1"), Monthup, MonthDn, QStringLiteral("Monthup"),
                       QStringLiteral("MonthDn"), 195);
    Picture2 = stepBox(QStringLiteral("Picture2"), YearUp, YearDn, QStringLiteral("YearUp"),
                       QStringLiteral("YearDn"), 165);

    h->addWidget(MonthYearLabel, 1);
    h->addWidget(Picture1);
    h->addWidget(MonthList);
    h->addWidget(Picture2);
    h->addWidget(YearList);
    return row;
}

QWidget* frmCalendar::buildGrid() {
    Picture3 = new QFrame(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFrameShape(QFrame::Panel);
    Picture3->setFrameShadow(QFrame::Sunken);
    static const char* const names[] = {"  Sun", "  Mon", "  Tue", "  Wed", "  Thu", "  Fri", "  Sat"};
    QFont narrow(QStringLiteral("Arial Narrow"));
    narrow.setPointSizeF(8.25);
    for (int c = 0; c < 7; ++c) {
        auto* heading = ui::namedLabel(QStringLiteral("Label%1").arg(c + 1), QString::fromLatin1(names[c]), Picture3);
        heading->setFont(narrow);
        heading->setAutoFillBackground(true);
        QPalette p = heading->palette();
        p.setColor(QPalette::Window, QColor(0, 192, 192));
        if (c == 0)
            p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        heading->setPalette(p);
        // Headings use the day cells' left edge and column step, so each stands over its column:
        // column 3 starts at 165 + 3 × 480 = 1605 twips.
        heading->setGeometry(px(GridLeft + c * ColumnStep), px(HeadingTop), px(450), px(285));
    }
    QFont dayFont(QStringLiteral("MS Sans Serif"));
    dayFont.setPointSizeF(8.25);
    dayFont.setBold(true);
    // 42 cells are enough for any month: a 31-day month starting on Saturday has day 1 in cell 6
    // and day 31 in cell 36.
    for (int k = 0; k < 42; ++k) {
        auto* label = ui::namedLabel(QStringLiteral("dateLabel(%1)").arg(k), QString(), Picture3);
        label->setFont(dayFont);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setAutoFillBackground(true);
        label->setFrameShape(QFrame::NoFrame);
        QPalette p = label->palette();
        // The Sunday column (k % 7 == 0) gets dark red numbers; the other columns keep the form's
        // text colour.
        p.setColor(QPalette::WindowText, k % 7 == 0 ? QColor(192, 0, 0) : palette().color(QPalette::WindowText));
        label->setPalette(p);
        // Cell k sits in column k % 7 and row k / 7. For example, cell 9 is column 2, left 165 +
        // 960 = 1125 twips, top RowTops[1] = 900.
        label->setGeometry(px(GridLeft + (k % 7) * ColumnStep), px(RowTops[k / 7]), px(CellWidth), px(CellHeight));
        label->installEventFilter(this);
        label->hide();
        dateLabel[k] = label;
    }
    Picture3->setFixedHeight(px(RowTops[5] + CellHeight + 90));
    return Picture3;
}

// A left-button release on one of the 42 cells becomes dateLabel_Click with that cell's index and
// is consumed; every other event goes on to QWidget.
bool frmCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int k = 0; k < 42; ++k)
            if (watched == dateLabel[k]) {
                dateLabel_Click(k);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void frmCalendar::Form_Load() {
    // Adding the first items and setting the indices fire currentIndexChanged; IsLoading makes
    // MonthList_Click return at once until ShownDate and both lists are set.
    IsLoading = true;
    for (int y = FirstYear; y <= LastYear; ++y)
        YearList->addItem(QString::number(y));
    for (int m = 1; m <= 12; ++m)
        MonthList->addItem(QString::number(m));
    ShownDate = sys::today();
    MonthList->setCurrentIndex(ShownDate.month() - 1);
    YearList->setCurrentIndex(ShownDate.year() - FirstYear);
    IsLoading = false;
    showMonthCaption();
    DrawMonth();
    // Today's cell is found by the background MarkToday gave it, so today becomes the first picked
    // day; with no such cell SelectedDay stays empty.
    const QColor today = ui::oleColor(TodayColour);
    for (QLabel* label : dateLabel)
        if (label->palette().color(QPalette::Window) == today) {
            SelectedDay = label->text();
            MarkSelectedDay(SelectedDay);
            break;
        }
}

void frmCalendar::showMonthCaption() {
    // The month's long name comes from the default locale, followed by the year, for example
    // "March 2024" under an English locale.
    MonthYearLabel->setText(QLocale().monthName(ShownDate.month(), QLocale::LongFormat) + QLatin1Char(' ') +
                            QString::number(ShownDate.year()));
}

void frmCalendar::setLabelBack(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
}

// Cells before the first weekday are hidden, days are numbered from cell FirstWeekday - 1, and
// cells past the last day are hidden. Each numbered cell is reset to DayColour, which clears the
// previous month's today colour. For example, a month starting Wednesday has FirstWeekday 4, so
// cells 0 to 2 are hidden and day 1 lands in cell 3.
void frmCalendar::DrawMonth() {
    const int days = daysInMonth(ShownDate.year(), ShownDate.month());
    FirstWeekday = firstWeekday(ShownDate.year(), ShownDate.month());
    for (int k = 0; k <= FirstWeekday - 2; ++k)
        dateLabel[k]->hide();
    int d = 1;
    for (int k = FirstWeekday - 1; k < 42; ++k, ++d) {
        if (d > days) {
            dateLabel[k]->hide();
            continue;
        }
        setLabelBack(dateLabel[k], ui::oleColor(DayColour));
        // Days below 10 get two leading spaces, giving "  7"; these padded texts are what
        // SelectedDay stores and compares.
        dateLabel[k]->setText(d < 10 ? QStringLiteral("  %1").arg(d) : QString::number(d));
        dateLabel[k]->show();
    }
    MarkToday();
}

void frmCalendar::MarkToday() {
    const QDate today = sys::today();
    if (today.month() == ShownDate.month() && today.year() == ShownDate.year())
        setLabelBack(dateLabel[FirstWeekday + today.day() - 2], ui::oleColor(TodayColour));
}

// Boxes each visible cell whose text equals the caption and clears the rest; hidden cells keep the
// frame they had.
void frmCalendar::MarkSelectedDay(const QString& caption) {
    for (QLabel* label : dateLabel)
        if (!label->isHidden())
            label->setFrameShape(label->text() == caption ? QFrame::Box : QFrame::NoFrame);
}

// Read from the items' texts, which Form_Load made the numbers 1 to 12 and FirstYear to LastYear.
int frmCalendar::month() const { return MonthList->currentText().toInt(); }
int frmCalendar::year() const { return YearList->currentText().toInt(); }

void frmCalendar::MonthList_Click() {
    if (IsLoading)
        return;
    // Day 1 exists in every month, so the date is valid for any month and year the lists offer.
    ShownDate = QDate(year(), month(), 1);
    showMonthCaption();
    DrawMonth();
    MarkSelectedDay(SelectedDay);
}

void frmCalendar::YearList_Click() { MonthList_Click(); }

// The current index is month() - 1, so month() - 2 is the month before. In January it moves to
// December one year back, except in FirstYear. Each setCurrentIndex fires its own redraw, so
// December of the old year is drawn before the year step redraws.
void frmCalendar::MonthDn_Click() {
    if (month() > 1) {
        MonthList->setCurrentIndex(month() - 2);
    } else if (year() != FirstYear) {
        MonthList->setCurrentIndex(11);
        YearList->setCurrentIndex(YearList->currentIndex() - 1);
    }
    MonthList->setFocus();
}

void frmCalendar::MonthUp_Click() {
    if (month() < 12) {
        // Index month() is the following month: from March (3) it picks index 3, which is April.
        MonthList->setCurrentIndex(month());
    } else if (year() != LastYear) {
        MonthList->setCurrentIndex(0);
        YearList->setCurrentIndex(YearList->currentIndex() + 1);
    }
    MonthList->setFocus();
}

void frmCalendar::YearDn_Click() {
    if (year() != FirstYear)
        YearList->setCurrentIndex(YearList->currentIndex() - 1);
    YearList->setFocus();
}

void frmCalendar::YearUp_Click() {
    if (year() != LastYear)
        YearList->setCurrentIndex(YearList->currentIndex() + 1);
    YearList->setFocus();
}

void frmCalendar::dateLabel_Click(int index) {
    SelectedDay = dateLabel[index]->text();
    MarkSelectedDay(SelectedDay);
}

void frmCalendar::cmdClose_Click() { core::unloadScreen(this); }

}
