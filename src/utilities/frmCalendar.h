#pragma once

#include <QDate>
#include <QWidget>

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace ui {
class KeyHelper;
}

namespace utilities {

// Days in a month of the proleptic Gregorian calendar; weekday of its first day, Sunday = 1.
int daysInMonth(int year, int month);
int firstWeekday(int year, int month);

// One month as a grid of day numbers, Sunday first; today coloured, the picked day bordered.
class frmCalendar : public QWidget {
    Q_OBJECT
public:
    explicit frmCalendar(QWidget* parent = nullptr);

    void MonthList_Click();
    void YearList_Click();
    void MonthDn_Click();
    void MonthUp_Click();
    void YearDn_Click();
    void YearUp_Click();
    void dateLabel_Click(int index);
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopRow();
    QWidget* buildGrid();
    void Form_Load();
    void DrawMonth();
    void MarkToday();
    void MarkSelectedDay(const QString& caption);
    void showMonthCaption();
    void setLabelBack(QLabel* label, const QColor& colour);
    int month() const;
    int year() const;

    QLabel* MonthYearLabel;
    QComboBox* MonthList;
    QComboBox* YearList;
    QFrame* Picture1;
    QFrame* Picture2;
    QFrame* Picture3;
    QPushButton* Monthup;
    QPushButton* MonthDn;
    QPushButton* YearUp;
    QPushButton* YearDn;
    QPushButton* cmdClose;
    std::array<QLabel*, 42> dateLabel{};
    ui::KeyHelper* keys_;

    QDate ShownDate;
    int FirstWeekday = 1;
    QString SelectedDay;
    bool IsLoading = false;
};

}
