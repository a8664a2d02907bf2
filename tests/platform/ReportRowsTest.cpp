#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/system/Clock.h"
#include "platform/ui/WorkProgress.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QDataStream>
#include <QDate>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace report;

namespace {

// The values a print's rows hold, as the database and the writers give them.
QVariantList sampleRow(int i) {
    return {QStringLiteral("Riverside Public School Library"),          // the same on every row
            QStringLiteral("Title %1 of a long list of books").arg(i),  // differs on every row
            QVariant(QMetaType::fromType<QString>()),                   // a Null as the database gives it
            QVariant(),
            QVariant(QString()),                                        // a null text
            QString(QLatin1String("")),
            QString(QChar(0xd800)) + QStringLiteral("broken pair"),
            QVariant(i),
            QVariant(qlonglong(i) * 1000000007LL),
            QVariant(i + 0.25),
            QVariant(QDate(2026, 1, 1).addDays(i % 300)),
            QVariant(QByteArray("\x00\x01picture", 9)),
            QStringLiteral("कहानियाँ %1").arg(i % 3)};
}

QStringList sampleColumns() {
    QStringList columns;
    for (int c = 0; c < sampleRow(0).size(); ++c)
        columns << QStringLiteral("C%1").arg(c);
    return columns;
}

void expectSame(const QVariant& got, const QVariant& want, int row, int column) {
    SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
    EXPECT_EQ(got.isValid(), want.isValid());
    EXPECT_EQ(got.isNull(), want.isNull());
    EXPECT_EQ(got.metaType(), want.metaType());
    EXPECT_EQ(got, want);
    if (want.typeId() == QMetaType::QString) {
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull());
    }
}

}  // namespace

// Rows packed, many of them past the memory kept (so they are read back from
// the file), come back value for value, type and Null alike, in any order
// of reading; a copy shares them and one added to gets its own.
TEST(ReportRowsTest, EveryValueComesBackAsItWasAddedFromMemoryOrFile) {
    RowSource::setMemoryLimitForTesting(16 * 1024);
    struct Restore {
        ~Restore() { RowSource::setMemoryLimitForTesting(0); }
    } restore;
    const int count = 3000;
    RowSource rows(sampleColumns());
    for (int i = 0; i < count; ++i)
        rows.addRow(sampleRow(i));
    ASSERT_EQ(rows.count(), count);
    EXPECT_TRUE(rows.spilledForTesting());
    // Backwards, forwards and jumping about: the blocks read back are few.
    std::vector<int> order;
    for (int i = count - 1; i >= 0; i -= 7)
        order.push_back(i);
    for (int i = 0; i < count; i += 13)
        order.push_back(i);
    for (int i = 0; i < 200; ++i)
        order.push_back((i * 977) % count);
    for (const int r : order) {
        const QVariantList want = sampleRow(r);
        for (int c = want.size() - 1; c >= 0; --c)
            expectSame(rows.value(r, c), want[c], r, c);
    }
    EXPECT_EQ(rows.value(5, QStringLiteral("c1")).toString(), QStringLiteral("Title 5 of a long list of books"));
    EXPECT_FALSE(rows.value(count, 0).isValid());
    EXPECT_FALSE(rows.value(0, QStringLiteral("C99")).isValid());

    RowSource copy = rows;
    copy.addRow(sampleRow(count));
    EXPECT_EQ(copy.count(), count + 1);
    EXPECT_EQ(rows.count(), count);
    expectSame(copy.value(count, 1), sampleRow(count)[1], count, 1);
    expectSame(copy.value(17, 6), sampleRow(17)[6], 17, 6);
}

// A length is packed seven bits to a byte: values whose length stands at a
// byte's edge (one byte's most, one more, two bytes' most, one more) come back
// exactly, and so do the values packed after them, from memory and from the file.
TEST(ReportRowsTest, ValuesWhoseLengthsStandAtAByteEdgeComeBackExactly) {
    struct Restore {
        ~Restore() { RowSource::setMemoryLimitForTesting(0); }
    } restore;
    const int lengths[] = {127, 128, 129, 16383, 16384};
    // Each value exactly `n` bytes (or code units) long, and none like another.
    const auto ascii = [](int n, int seed) {
        QString text(n, QChar(u'a'));
        for (int i = 0; i < n; ++i)
            text[i] = QChar(u'a' + (i * 7 + seed) % 26);
        return text;
    };
    const auto streamedSize = [](const QVariant& v) {
        QByteArray streamed;
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        stream << v;
        return int(streamed.size());
    };
    const int streamedOverhead = streamedSize(QByteArray("x")) - 1;
    const auto rowOf = [&](int n, int seed) {
        QString twoByte = ascii(n, seed);   // "é" is two bytes in UTF-8: n bytes in all
        for (int i = 0; i + 1 < n && i < 20; i += 2)
            twoByte.replace(i, 2, QStringLiteral("\u00e9"));
        QString broken = ascii(n, seed + 1);   // no valid UTF-16: kept as n code units
        broken[n / 2] = QChar(0xdc00);
        QByteArray bytes(n - streamedOverhead, '\0');   // streamed with its type: n bytes in all
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 31 + seed) & 0xff);
        return QVariantList{QStringLiteral("before %1").arg(seed), ascii(n, seed), twoByte, broken, bytes,
                            QVariant(qlonglong(n) * 1000 + seed), QStringLiteral("after %1").arg(seed)};
    };
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "from the file" : "from memory");
        RowSource::setMemoryLimitForTesting(toFile ? 8 * 1024 : 0);
        RowSource rows({"Before", "Ascii", "TwoByte", "Broken", "Bytes", "Number", "After"});
        int seed = 0;
        for (const int n : lengths)
            for (int copy = 0; copy < 3; ++copy)
                rows.addRow(rowOf(n, seed++));
        EXPECT_EQ(rows.spilledForTesting(), toFile);
        ASSERT_EQ(rows.count(), seed);
        seed = 0;
        for (const int n : lengths) {
            for (int copy = 0; copy < 3; ++copy, ++seed) {
                const QVariantList want = rowOf(n, seed);
                EXPECT_EQ(want[1].toString().toUtf8().size(), n);
                EXPECT_EQ(want[2].toString().toUtf8().size(), n);
                EXPECT_EQ(streamedSize(want[4]), n);
                for (int c = int(want.size()) - 1; c >= 0; --c)
                    expectSame(rows.value(seed, c), want[c], seed, c);
            }
        }
    }
}

namespace {

Layout growingList() {
    Layout layout;
    layout.name = QStringLiteral("List");
    Section header;
    header.name = QStringLiteral("PH");
    header.kind = SectionKind::PageHeader;
    header.height = 400;
    header.objects << textObject(QStringLiteral("FROM {=T2}"), QRectF(0, 0, 8000, 400), 12, true);
    Section detail;
    detail.name = QStringLiteral("D");
    detail.height = 300;
    detail.objects << textObject(QStringLiteral("{row}."), QRectF(0, 0, 600, 300));
    ReportObject title = fieldObject(QStringLiteral("T1"), QRectF(700, 0, 1500, 300));
    title.grow = true;
    detail.objects << title << lineObject(0, 300, 3000, 300);
    Section footer;
    footer.name = QStringLiteral("PF");
    footer.kind = SectionKind::PageFooter;
    footer.height = 300;
    footer.objects << textObject(QStringLiteral("Page {page} of {pages} to {=T2}"), QRectF(0, 0, 4000, 300));
    Section closing;
    closing.name = QStringLiteral("RF");
    closing.kind = SectionKind::ReportFooter;
    closing.height = 600;
    closing.objects << textObject(QStringLiteral("{rows} rows"), QRectF(0, 0, 4000, 600));
    layout.sections << header << detail << footer << closing;
    return layout;
}

RowSource growingRows(int count) {
    RowSource rows({QStringLiteral("T1"), QStringLiteral("T2")});
    for (int i = 0; i < count; ++i)
        rows.addRow(QVariantList{i % 5 == 0 ? QStringLiteral("A title long enough to need a second and a third line here")
                                 : i % 7 == 0 ? QString() : QStringLiteral("Short %1").arg(i),
                                 QStringLiteral("row %1").arg(i)});
    return rows;
}

}  // namespace

// A page is worked out again from its rows whenever it is drawn: drawn
// first, drawn after every other page, or drawn again after others, it is
// the same picture.
TEST(ReportRowsTest, APageIsTheSameWhicheverPagesWereDrawnBefore) {
    const Report report(growingList(), growingRows(400));
    ASSERT_GT(report.pageCount(), 8);
    const int last = report.pageCount() - 1;
    const QImage lastFirst = report.pageImage(last), thirdFirst = report.pageImage(3);
    std::vector<QImage> inOrder;
    for (int p = 0; p <= last; ++p)
        inOrder.push_back(report.pageImage(p));
    EXPECT_EQ(inOrder[size_t(last)], lastFirst);
    EXPECT_EQ(inOrder[3], thirdFirst);
    EXPECT_EQ(report.pageImage(3), thirdFirst);
    EXPECT_NE(inOrder[2], inOrder[3]);
}

// Long work on the screen's thread shows its progress once it passes half a
// second, and repaints it at least once a second however long it runs; short
// work shows nothing. Time here is the clock service's, one millisecond at
// each reading, so many rows take many seconds.
TEST(ReportRowsTest, ALongReportShowsItsProgressAndRepaintsAtLeastOnceASecond) {
    qint64 now = 0;
    sys::setSteadyClockForTesting([&] { return ++now; });
    struct Restore {
        ~Restore() { sys::setSteadyClockForTesting({}); }
    } restore;
    struct Painted : QObject {
        qint64* clock = nullptr;
        QWidget* window = nullptr;
        std::vector<qint64> at;
        QStringList texts;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                auto* widget = qobject_cast<QWidget*>(watched);
                if (widget && widget->window()->objectName() == QLatin1String("WorkProgress")) {
                    at.push_back(*clock);
                    if (auto* label = widget->window()->findChild<QLabel*>(QStringLiteral("lblWork")))
                        texts << label->text();
                    window = widget->window();
                }
            }
            return false;
        }
    } painted;
    painted.clock = &now;
    qApp->installEventFilter(&painted);

    {
        const qint64 begun = now;
        const Report shortOne(growingList(), growingRows(100));
        shortOne.pageCount();
        EXPECT_LT(now - begun, ui::WorkProgress::ShowAfterMs);
        EXPECT_TRUE(painted.at.empty()) << "work of less than half a second shows nothing";
    }
    const qint64 begun = now;
    ui::WorkProgress outer;   // the window stays for its picture until this ends
    std::optional<Report> report;
    report.emplace(growingList(), growingRows(6000));
    report->pageCount();   // every page laid out, as printing asks for them
    const qint64 ended = now;
    qApp->removeEventFilter(&painted);
    if (painted.window)
        savePicture(painted.window, QStringLiteral("work-progress"));
    ASSERT_GT(ended - begun, 5000) << "the work took seconds on the clock";
    ASSERT_FALSE(painted.at.empty());
    EXPECT_LE(painted.at.front() - begun, 1000);
    qint64 longest = 0;
    for (size_t i = 1; i < painted.at.size(); ++i)
        longest = std::max(longest, painted.at[i] - painted.at[i - 1]);
    EXPECT_LE(longest, 1000);
    EXPECT_LE(ended - painted.at.back(), 1000);
    EXPECT_TRUE(painted.texts.first().startsWith(QStringLiteral("Laying out the pages: "))) << painted.texts.first().toStdString();
    EXPECT_TRUE(painted.texts.last().endsWith(QStringLiteral(" of 6,000"))) << painted.texts.last().toStdString();
    EXPECT_NE(painted.texts.first(), painted.texts.last()) << "the numbers move on";
}

// The window goes with the work that showed it.
TEST(ReportRowsTest, TheProgressWindowGoesWithTheWork) {
    qint64 now = 0;
    sys::setSteadyClockForTesting([&] { return now; });
    struct Restore {
        ~Restore() { sys::setSteadyClockForTesting({}); }
    } restore;
    {
        ui::WorkProgress work;
        work.stage(QStringLiteral("Writing the rows"), 0);
        work.step(1);
        EXPECT_FALSE(ui::WorkProgress::shownForTesting());
        now = ui::WorkProgress::ShowAfterMs;
        work.step(2);
        EXPECT_TRUE(ui::WorkProgress::shownForTesting());
    }
    EXPECT_FALSE(ui::WorkProgress::shownForTesting());
}
