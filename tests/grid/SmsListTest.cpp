#include "GridFixture.h"

#include "grid/GridText.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPainter>
#include <QRandomGenerator>

using namespace grid;

namespace {

const QStringList templates = {
    "Dear member, the book you borrowed is due tomorrow. Please return it to the library on time.",
    "Thank you for returning the book.",
    "Welcome to the school library! Your card is ready; you may borrow two books at a time for fourteen days.",
    "Dear member,\r\nyour fine is pending.\r\nThe library",
};

// The SMS panel's list as the panel fills it.
void buildSmsList(RecordGrid& g) {
    setUpAsSmsList(g);
    for (const QString& t : templates)
        g.AddItem(t);
    g.ColForceFit();
    g.setRedraw(true);
}

TEST_F(GridTest, smsListRowsAreAsTallAsTheirWrappedText) {
    QFont font("Liberation Sans");
    font.setPixelSize(13);
    grid->setFont(std::make_shared<QFont>(font));
    grid->setFontHeader(grid->Font());
    grid->resize(360, 300);
    grid->show();
    buildSmsList(*grid);

    ASSERT_EQ(grid->Rows(), 4);
    EXPECT_NEAR(grid->ColWidth(0), grid->VisibleWidth(), 0.01);
    // The "Message" column is not a word-wrap column: a template takes as many
    // lines as it has line breaks, and a one-line row is two pixels lower than
    // a row never measured.
    const int defaultHeight = grid->defaultRowHeight();
    const int line = QFontMetrics(font).height();
    for (qint32 r = 0; r < 3; ++r)
        EXPECT_FLOAT_EQ(grid->RowHeight(r), defaultHeight - 2) << r;
    EXPECT_FLOAT_EQ(grid->RowHeight(3), 3 * line + 4);
    EXPECT_EQ(grid->CellText(grid->Row(), 0), templates[0]);

    // The computed geometry, drawn for a person to look at.
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const auto& lm = grid->layoutMetrics();
    p.fillRect(0, 0, image.width(), lm.HeaderHeight, QColor(200, 200, 230));
    p.drawText(4, lm.HeaderHeight - 4, "Message");
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(0, span);
    for (qint32 r = 0; r < grid->Rows(); ++r) {
        const int top = grid->RowTop(r);
        const int bottom = top + int(grid->RowHeight(r));
        p.setPen(Qt::gray);
        p.drawRect(span.Left, top, span.Right - span.Left - 1, bottom - top - 1);
        p.setPen(Qt::black);
        p.setFont(font);
        p.drawText(QRect(span.Left + 3, top + 2, span.Right - span.Left - 6, bottom - top - 4),
                   Qt::TextWordWrap, grid->CellText(r, 0));
    }
    p.end();
    savePicture(image, "sms-list-geometry");
}

TEST_F(GridTest, smsListWithWrappingCellsGrowsItsRows) {
    QFont font("Liberation Sans");
    font.setPixelSize(13);
    grid->setFont(std::make_shared<QFont>(font));
    grid->setFontHeader(grid->Font());
    grid->resize(360, 300);
    grid->show();
    buildSmsList(*grid);
    // A host that wraps the column's cells gets rows as tall as the wrapped text.
    for (qint32 r = 0; r < grid->Rows(); ++r) {
        grid->setCellWordWrap(r, 0, true);
        grid->setRowHeight(r, -1);
    }
    // Each row shows every line of its text wrapped in the column (as Qt lays
    // it out, a few pixels narrower for the cell's margins), with no spare line.
    const QFontMetrics fm(font);
    const int column = int(grid->ColWidth(0) / 15);
    for (qint32 r = 0; r < grid->Rows(); ++r) {
        QString text = templates[r];
        text.replace("\r\n", "\n");
        const int wrapped = fm.boundingRect(QRect(0, 0, column - 8, 1 << 20), Qt::TextWordWrap, text).height();
        EXPECT_GE(grid->RowHeight(r), wrapped) << r;
        EXPECT_LT(grid->RowHeight(r), wrapped + fm.height()) << r;
    }
    EXPECT_GT(grid->RowHeight(2), grid->RowHeight(1));
}

TEST_F(GridTest, smsListScrollsWithTheWheel) {
    grid->resize(360, 200);
    grid->show();
    buildSmsList(*grid);
    for (int i = 0; i < 16; ++i)
        grid->AddItem(QString("Reminder %1: please return your book by Friday.").arg(i));
    grid->Refresh();
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    events.log.clear();
    const QPointF at(100, 80);
    QWheelEvent notch(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &notch);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 3);
    EXPECT_EQ(grid->RowFirstVisible(), 3);
    EXPECT_EQ(events.count("Scroll"), 1);
    savePicture(grid->backBuffer(), "sms-list-wheel");
}

// A text broken into lines the plain way: each paragraph's words joined while
// the line with the next word, measured whole, is no wider than `width`.
QStringList plainWrap(const QFont& font, const QString& text, int width) {
    const QFontMetrics fm(font);
    QStringList lines;
    QString normal = text;
    normal.replace("\r\n", "\n");
    for (const QString& paragraph : normal.split('\n')) {
        const QStringList words = paragraph.split(' ');
        QString line = words.first();
        for (int i = 1; i < words.size(); ++i) {
            const QString longer = line + ' ' + words[i];
            if (fm.horizontalAdvance(longer) > width && !line.isEmpty()) {
                lines << line;
                line = words[i];
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines;
}

// Measuring each word once must break lines exactly where measuring every
// candidate line does: texts of all sorts, several fonts and widths.
TEST(WordWrapTest, breaksWhereMeasuringEveryLineBreaks) {
    static const char* words[] = {"a", "I", "to", "the", "WWWW", "library", "fi", "AV", "Ta", "l.", "été",
                                  "borrowed,", "tomorrow.", "iiiiiiiiii", "MMMMMMMMMMMMMMMMMMMM", "", "7", "1234567"};
    QRandomGenerator random(17);
    QFont sans("Liberation Sans"), serif("Liberation Serif"), big("Liberation Sans");
    sans.setPixelSize(13);
    serif.setPointSize(11);
    big.setPixelSize(31);
    int checked = 0;
    for (const QFont& font : {sans, serif, big}) {
        for (int width : {1, 40, 97, 160, 333}) {
            for (int t = 0; t < 300; ++t) {
                QStringList parts;
                const int count = random.bounded(40);
                for (int w = 0; w < count; ++w)
                    parts << words[random.bounded(int(std::size(words)))];
                QString text = parts.join(' ');
                if (random.bounded(4) == 0)
                    text.insert(random.bounded(int(text.size()) + 1), "\r\n");
                if (text.isEmpty())
                    continue;
                const QStringList want = plainWrap(font, text, width);
                ASSERT_EQ(text::layoutLines(font, text, width, text::DT_WORDBREAK), want)
                    << text.toStdString() << " at " << width;
                ASSERT_EQ(text::lineCount(font, text, width, text::DT_WORDBREAK), want.size());
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 4000);
}

}
