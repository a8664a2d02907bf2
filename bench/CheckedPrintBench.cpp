// The memory the prints made from checked rows take, clicked on the screens
// as a librarian clicks them: the books list's Print Sticker with 10 rows
// checked, and the card screen's Print Identity Cards and Print List with 55
// cards checked, each on its list freshly filled. The peak memory one print
// adds, at each size, should not grow with the catalogue: the rows not checked
// are never read. (Their time beside a bare program is report_bench's.)
// Run: QT_QPA_PLATFORM=offscreen build/bench/checked_print_bench [copies ...]   (default 25000 100000 200000)
// With CHECKED_PRINT_PNG=FOLDER each report's pages are saved there as pictures, to compare two builds' prints.
#include "BenchSupport.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "members/frmLibraryCard.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "registers/frmBooksList.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Fills a screen's list afresh with `fill` and checks its first `rows` rows, as clicks on their check boxes do.
void fillAndCheck(QWidget& screen, const char* fill, int rows, int every) {
    screen.findChild<QPushButton*>(QLatin1String(fill))->click();
    bench::untilIdle();
    QAbstractItemModel* model = screen.findChild<QTreeView*>(QStringLiteral("LV1"))->model();
    for (int r = 0; r < rows; ++r)
        model->setData(model->index(r * every, 0), Qt::Checked, Qt::CheckStateRole);
}

void closeReports(QMdiArea& area) {
    for (const char* shared : {"frmCRViewer", "frmReport"})
        ui::closeScreen(QLatin1String(shared));
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::untilIdle();
}

// The peak memory a click on `button` adds, on a list freshly filled and
// checked by `prepare`, after a first print that leaves what any print keeps
// (fonts, layouts); the report's pages kept as pictures when asked.
void print(QWidget& screen, const std::function<void()>& prepare, const char* button, const QString& name,
           QMdiArea& area) {
    auto* clicked = screen.findChild<QPushButton*>(QLatin1String(button));
    prepare();
    clicked->click();
    closeReports(area);
    prepare();
    const double mb = bench::peakGrowthMb([&] {
        clicked->click();
        bench::untilIdle();
    });
    std::printf("%s peak=%.1fMB\n", qPrintable(name), mb);
    std::fflush(stdout);
    const QString pictures = qEnvironmentVariable("CHECKED_PRINT_PNG");
    for (const QMdiSubWindow* window : area.subWindowList()) {
        const auto* preview = window->widget() ? window->widget()->findChild<report::ReportPreview*>() : nullptr;
        for (int p = 0; !pictures.isEmpty() && preview && p < preview->report()->pageCount(); ++p)
            preview->report()->pageImage(p).save(QStringLiteral("%1/%2-%3.png").arg(pictures, name).arg(p + 1));
    }
    closeReports(area);
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::vector<int> sizes = bench::sizesFrom(argc, argv, {25000, 100000, 200000});
    printing::registerScreens();
    // The layouts the build puts beside the program, one folder up.
    sys::setInstallFolderForTesting(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    ui::setResponder([](const ui::BoxRecord& box) {
        std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        return ui::BoxAnswer{ui::OK, QString()};
    });
    sys::setInstantDelaysForTesting(true);
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    ui::setMdiArea(&area);

    for (const int copies : sizes) {
        QTemporaryDir dir;
        bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
        shape.vouchers = 0;   // no print here reads them
        bench::school::makeSchool(dir.path(), shape);
        core::CurrentSessionID = shape.sessionId;
        core::mainDb().execute(QStringLiteral("UPDATE Company SET CompanyName = 'Riverside Public School Library', "
                                              "Address = '12 Mill Road,', City = 'Ashford'"));
        core::OpenCompanyList();
        core::OpenBarcodeDatabase();
        {
            auto books = std::make_unique<registers::frmBooksList>();
            books->resize(1100, 700);
            books->show();
            books->findChild<QLineEdit*>(QStringLiteral("txtBlank"))->setText(QStringLiteral("0"));
            print(*books, [&] { fillAndCheck(*books, "cmdOK", 10, 6); }, "cmdSticker",
                  QStringLiteral("sticker-%1").arg(copies), area);
        }
        {
            auto cards = std::make_unique<members::frmLibraryCard>();
            cards->show();
            const auto prepare = [&] { fillAndCheck(*cards, "cmdSearch", 55, 1); };
            print(*cards, prepare, "cmdIdentityCard", QStringLiteral("identity-cards-%1").arg(copies), area);
            print(*cards, prepare, "cmdPrintList", QStringLiteral("card-list-%1").arg(copies), area);
        }
        core::closeHandle(core::Handle::Barcode);
        core::closeHandle(core::Handle::CompanyList);
        core::closeHandle(core::Handle::Main);
    }
    ui::setMdiArea(nullptr);
    ui::setResponder({});
    sys::setProgramFolderForTesting({});
    return 0;
}
