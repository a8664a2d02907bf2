#include "members/CardImportPane.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "members/CardWorkbook.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WorkProgress.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace members {

namespace {

QLabel* boldLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The box of the workbook handlers: "Info No. : " and the number, a line break
// and the description, titled with the same number, OK and no icon.
void showWorkbookError(qint64 number, const QString& description) {
    const QString no = QStringLiteral("Info No. : ") + QString::number(number);
    ui::msgBox(no + QLatin1Char('\n') + description, ui::OKOnly, no);
}

template <typename F>
void infoTrap(F&& body) {
    try {
        body();
    } catch (...) {
        const AppError e = err::caught();
        showWorkbookError(e.number(), e.description());
    }
}

}

CardImportPane::CardImportPane(Hooks hooks, QWidget* parent)
    : QGroupBox(QStringLiteral("EXCEL DATA IMPORT UTILITY "), parent), hooks_(std::move(hooks)), layout_(&cardSheetLayout()) {
    setObjectName(QStringLiteral("fraImport"));
    // The book screens lay the pane over their list: it paints its whole
    // face, title strip included, so no row shows through.
    setAutoFillBackground(true);
    cmdBack = ui::namedButton(QStringLiteral("cmdBack"), QStringLiteral("x"), this);
    cmdBack->setFixedWidth(28);
    txtChallanDBPath = ui::namedBox(QStringLiteral("txtChallanDBPath"), this);
    txtChallanDBPath->setMinimumWidth(260);
    cmdSelectExcelFile = ui::namedButton(QStringLiteral("cmdSelectExcelFile"), QStringLiteral("Select Excel File"), this);
    txtTotalRecords = ui::namedBox(QStringLiteral("txtTotalRecords"), this);
    txtTotalRecords->setMaximumWidth(120);
    cmdImportData = ui::namedButton(QStringLiteral("cmdImportData"), QStringLiteral("Import Data"), this);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    hide();   // the screen shows the pane on request

    auto* steps = new QGridLayout;
    steps->addWidget(boldLabel(QStringLiteral("Step 1.")), 0, 0);
    steps->addWidget(new QLabel(QStringLiteral("Select Excel File that contains purchase items data")), 0, 1, 1, 3);
    steps->addWidget(new QLabel(QStringLiteral("Excel File Path")), 1, 1);
    steps->addWidget(txtChallanDBPath, 1, 2);
    steps->addWidget(cmdSelectExcelFile, 1, 3);
    steps->addWidget(boldLabel(QStringLiteral("Step 2.")), 2, 0);
    steps->addWidget(new QLabel(QStringLiteral("Enter Total No. of Entries to import")), 2, 1, 1, 3);
    steps->addWidget(new QLabel(QStringLiteral("No. of Entries")), 3, 1);
    steps->addWidget(txtTotalRecords, 3, 2, Qt::AlignLeft);
    steps->addWidget(boldLabel(QStringLiteral("Step 3.")), 4, 0);
    steps->addWidget(new QLabel(QStringLiteral("Confirm and import")), 4, 1, 1, 3);
    steps->addWidget(cmdImportData, 5, 1, 1, 2, Qt::AlignLeft);
    steps->setColumnStretch(2, 1);

    auto* note = new QLabel(QStringLiteral(
        "Sample Excel file format is given in \"Items Data Import.xls\" file in your application folder"));
    note->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(cmdBack);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(steps);
    layout->addWidget(note);
    layout->addWidget(ProgressBar1);
    layout->addStretch();

    connect(cmdBack, &QPushButton::clicked, this, &CardImportPane::cmdBack_Click);
    connect(cmdSelectExcelFile, &QPushButton::clicked, this, &CardImportPane::cmdSelectExcelFile_Click);
    connect(cmdImportData, &QPushButton::clicked, this, &CardImportPane::cmdImportData_Click);
}

void CardImportPane::cmdBack_Click() { hide(); }

void CardImportPane::cmdSelectExcelFile_Click() {
    infoTrap([&] {
        const QString path =
            ui::openFileName(QString(), QStringLiteral("Excel Files (*.xls *.xlsx)"), {}, ui::FileUse::WorkbookImport);
        if (!path.isEmpty())
            txtChallanDBPath->setText(path);
        txtChallanDBPath->setFocus();
    });
}

namespace {
// Rows of a closing box under their heading: the first ones by name, so that
// the box stays on the screen however many there are.
QString listedText(const QString& heading, const QStringList& rows) {
    if (rows.isEmpty())
        return {};
    constexpr int Named = 20;
    QString text = QStringLiteral("\n\n") + heading + QLatin1Char('\n') + rows.mid(0, Named).join(QLatin1Char('\n'));
    if (rows.size() > Named)
        text += QStringLiteral("\nand %1 more").arg(rows.size() - Named);
    return text;
}

// The rows read but not stored, under the count.
QString notStoredText(const QStringList& rows) { return listedText(QStringLiteral("Not stored:"), rows); }

// Texts cut to what a cell holds, listed under how many there were: an
// export's come back cut if the workbook is imported again; an import's cell
// held more than a spreadsheet does (another program wrote it).
QString cutText(int cells, const QStringList& rows, bool imported) {
    const QString one = imported ? QStringLiteral("was stored with only its") : QStringLiteral("keeps only its");
    const QString many = imported ? QStringLiteral("were stored with only their") : QStringLiteral("keep only their");
    const QString heading =
        cells == 1 ? QStringLiteral("1 text was longer than a cell holds and %1 first 32,767 characters:").arg(one)
                   : QStringLiteral("%1 texts were longer than a cell holds and %2 first 32,767 characters:").arg(cells).arg(many);
    return listedText(heading, rows);
}
}

// Said before the question, which would otherwise promise an import of nothing.
bool CardImportPane::pathNamesAFile() {
    const QString path = txtChallanDBPath->text();
    QString refusal;
    if (path.trimmed().isEmpty())
        refusal = QStringLiteral("Excel File Path is empty");
    else if (!QFileInfo(path).isFile())
        refusal = QStringLiteral("Excel File not found:\n") + QDir::toNativeSeparators(path);
    if (refusal.isEmpty())
        return true;
    ui::msgBox(refusal, ui::Information, QStringLiteral("Select Excel File"));
    txtChallanDBPath->setFocus();
    return false;
}

bool CardImportPane::confirm(double count) {
    const QString text = QStringLiteral("Getting data from excel file may take several minutes to complete\n"
                                        "Minimum Estimated Time : ")
                         + importMinutesText(count)
                         + QStringLiteral(" Mins\nAre you sure to import data from Excel Sheet");
    return ui::msgBox(text, ui::YesNo | ui::Question, QStringLiteral("Confirm Import")) == ui::Yes;
}

void CardImportPane::cmdImportData_Click() {
    infoTrap([&] {
        const double count = db::Val(txtTotalRecords->text());
        if (count == 0) {
            ui::msgBox(QStringLiteral("No. of Records are empty"), ui::Information, QStringLiteral("Enter No. of Entries"));
            return;
        }
        if (!pathNamesAFile() || !confirm(count))
            return;
        runImport(txtChallanDBPath->text(), count);
    });
}

wb::NamedSheet CardImportPane::chooseSheet(const QString& path) const {
    return wb::readWantedSheet(path, [this](const wb::Sheet& sheet) { return hasHeaderRow(sheet, *layout_); });
}

void CardImportPane::runImport(const QString& path, double count) {
    const std::optional<ImportOutcome> outcome = importRows(path, count);
    if (!outcome)
        return;   // refused, and said why; the pane stays for another workbook
    ui::msgBox(QStringLiteral("%1 of %2 records successfully fetched").arg(outcome->stored).arg(txtTotalRecords->text()) +
               notStoredText(outcome->notStored) + cutText(outcome->cutCells, outcome->cutRows, true));
    if (hooks_.refillList)
        hooks_.refillList();
    hide();
}

std::optional<ImportOutcome> CardImportPane::importRows(const QString& path, double count) {
    // The import runs on the screen's thread: its window repaints every window
    // meanwhile, so the box just answered leaves nothing painted behind. Made
    // before the workbook is read, so that a long read lets the first row show it.
    ui::WorkProgress work(QStringLiteral("Importing"));
    // The list is emptied only once the workbook could be read.
    const wb::NamedSheet chosen = chooseSheet(path);
    const wb::Sheet& sheet = chosen.sheet;
    // A sheet without a header row is read as the pane always read it; one
    // that plainly holds another layout's rows is not stored as this one's.
    if (!hasHeaderRow(sheet, *layout_)) {
        for (const SheetLayout* other : sheetLayouts()) {
            if (other == layout_ || !hasHeaderRow(sheet, *other))
                continue;
            ui::msgBox(QStringLiteral("The sheet \"%1\" holds %2, not %3:\n"
                                      "its first row is the header row of the %4.\n\n"
                                      "No sheet of this workbook holds %3, so nothing has been imported.")
                           .arg(chosen.name, other->holds, layout_->holds, other->workbook),
                       ui::Exclamation, QStringLiteral("Import Data"));
            return std::nullopt;
        }
    }
    if (hooks_.clearList)
        hooks_.clearList();
    ImportOutcome outcome;
    try {
        ui::WaitCursor hourglass;
        ProgressBar1->setRange(0, int(std::clamp(count, 0.0, double(INT_MAX))));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        work.stage(importWords_, ProgressBar1->maximum());
        // The bar is set when it moves by a thousandth of its length: set at
        // every row, measuring whether it moved took a fifth of the import.
        const int step = std::max(1, ProgressBar1->maximum() / 1000);
        const auto progress = [&](int done) {
            work.step(done);
            if (done % step == 0 || done >= ProgressBar1->maximum())
                ProgressBar1->setValue(done);
        };
        if (importRows_) {
            outcome = importRows_(sheet, count, progress);
        } else {
            const CardImportOptions options{count, core::CurrentSessionID, core::CurrentSessionName, sys::today()};
            outcome = importCards(core::mainDb(), sheet, options, progress);
        }
        ProgressBar1->hide();
    } catch (...) {
        // Show the list as the failed import left it and leave the pane open
        // for another try.
        ProgressBar1->hide();
        if (hooks_.refillList)
            hooks_.refillList();
        throw;
    }
    return outcome;
}

void workbookInfoTrap(const std::function<void()>& body) { infoTrap(body); }

void exportWorkbook(const std::function<ExportOutcome(const QString& path)>& write, const QString& title) {
    infoTrap([&] {
        QString path = ui::saveFileName(QStringLiteral("Export to Excel"), QStringLiteral("Excel Workbook (*.xlsx)"),
                                        ui::datedFileName(title, QStringLiteral(".xlsx")), ui::FileUse::WorkbookExport);
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
            path += QStringLiteral(".xlsx");
        ExportOutcome outcome;
        try {
            outcome = write(path);
        } catch (const ui::WorkStopped&) {
            return;   // the person stopped it: nothing was saved, and that is all
        }
        // Said as soon as the file is in place. Whether a program shows it is
        // not waited for: the desktop's opener tells only after it has tried
        // every program it knows, seconds later.
        QString saved = QStringLiteral("The workbook has been saved as\n") + QDir::toNativeSeparators(path);
        if (!wb::openWithDefaultApplication(path))
            saved += QStringLiteral("\n\nNo program on this computer could open it: open it from that folder "
                                    "with a spreadsheet program.");
        ui::msgBox(saved + cutText(outcome.cutCells, outcome.cutRecords, false), ui::Information);
    });
}

void exportCardsToWorkbook() {
    exportWorkbook([](const QString& path) { return exportCards(core::mainDb(), path, sys::today()); },
                   QStringLiteral("Library Cards"));
}

}
