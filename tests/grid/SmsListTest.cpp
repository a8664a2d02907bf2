#include "GridFixture.h"

#include "grid/GridText.h"

#include <QApplication>
#include <QMap>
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

struct Painted {
    QRect rect;
    qint32 flags = 0;
};

class SmsListTest : public GridTest {
protected:
    // The list in a fixed font, shown in a narrow panel.
    void showSmsList() {
        useFixedFont();
        grid->resize(360, 300);
        grid->show();
        buildSmsList(*grid);
    }
    // Each template's text as the grid paints it.
    QMap<QString, Painted> paintedTemplates() {
        QMap<QString, Painted> painted;
        grid->setTextSink([&](const QString& text, const QRect& rect, qint32 flags) {
            if (templates.contains(text))
                painted[text] = {rect, flags};
        });
        grid->Refresh();
        grid->setTextSink({});
        return painted;
    }
    // Every row shows every line of its wrapped text, each line within the
    // text's width, and has no room for another line.
    void expectEveryLineShown() {
        const QMap<QString, Painted> painted = paintedTemplates();
        const QFontMetrics fm(fixedFont());
        for (qint32 r = 0; r < grid->Rows(); ++r) {
            SCOPED_TRACE(r);
            ASSERT_TRUE(painted.contains(templates[r]));
            const Painted& p = painted[templates[r]];
            const QStringList lines = text::layoutLines(fixedFont(), templates[r], p.rect.width(), p.flags);
            // The text is clipped to its rectangle, and that to the row.
            EXPECT_LE(int(lines.size()) * fm.height(), p.rect.height());
            EXPECT_GE(p.rect.top(), grid->RowTop(r));
            EXPECT_LE(p.rect.bottom(), grid->RowTop(r) + int(grid->RowHeight(r)));
            EXPECT_LT(grid->RowHeight(r), int(lines.size() + 1) * fm.height());
            for (const QString& line : lines)
                EXPECT_TRUE(fm.horizontalAdvance(line) <= p.rect.width() || !line.trimmed().contains(' '))
                    << line.toStdString();
        }
    }
};

TEST_F(SmsListTest, rowsShowEveryLineOfTheirText) {
    showSmsList();
    ASSERT_EQ(grid->Rows(), 4);
    EXPECT_NEAR(grid->ColWidth(0), grid->VisibleWidth(), 0.01);
    // The "Message" column is not a word-wrap column: a row has room for as
    // many lines as its template has, and for no more.
    const int line = QFontMetrics(fixedFont()).height();
    for (qint32 r = 0; r < grid->Rows(); ++r) {
        const int lines = int(templates[r].count("\r\n")) + 1;
        EXPECT_GE(grid->RowHeight(r), lines * line) << r;
        EXPECT_LT(grid->RowHeight(r), (lines + 1) * line) << r;
    }
    EXPECT_EQ(grid->RowHeight(1), grid->RowHeight(0));
    EXPECT_EQ(grid->RowHeight(2), grid->RowHeight(0));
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
        p.setFont(fixedFont());
        p.drawText(QRect(span.Left + 3, top + 2, span.Right - span.Left - 6, bottom - top - 4),
                   Qt::TextWordWrap, grid->CellText(r, 0));
    }
    p.end();
    savePicture(image, "sms-list-geometry");
}

TEST_F(SmsListTest, wrappingCellsGrowTheirRowsToShowEveryLine) {
    showSmsList();
    // A host that wraps the column's cells gets rows as tall as the wrapped text.
    for (qint32 r = 0; r < grid->Rows(); ++r) {
        grid->setCellWordWrap(r, 0, true);
        grid->setRowHeight(r, -1);
    }
    expectEveryLineShown();
    EXPECT_GT(grid->RowHeight(0), grid->RowHeight(1)) << "the long template wraps";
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

// What a person sees of a wrapped text: every line fits the width (a word
// wider than that stands alone), no word is lost or reordered, a line ends
// only where its next word would not fit, and a line break always starts a
// new line.
void expectWrapped(const QFont& font, const QString& text, int width) {
    const QFontMetrics fm(font);
    const QStringList lines = text::layoutLines(font, text, width, text::DT_WORDBREAK);
    EXPECT_EQ(text::lineCount(font, text, width, text::DT_WORDBREAK), lines.size());
    QStringList fromParagraphs;
    for (const QString& paragraph : QString(text).replace("\r\n", "\n").split('\n')) {
        const QStringList own = text::layoutLines(font, paragraph, width, text::DT_WORDBREAK);
        EXPECT_EQ(own.join(' ').split(' ', Qt::SkipEmptyParts), paragraph.split(' ', Qt::SkipEmptyParts));
        for (qsizetype i = 0; i < own.size(); ++i) {
            const bool oneWord = !own[i].trimmed().contains(' ');
            EXPECT_TRUE(fm.horizontalAdvance(own[i]) <= width || oneWord) << own[i].toStdString();
            if (i + 1 < own.size()) {
                EXPECT_GT(fm.horizontalAdvance(own[i] + ' ' + own[i + 1].section(' ', 0, 0)), width)
                    << own[i].toStdString();
            }
        }
        fromParagraphs << (own.isEmpty() ? QStringList{QString()} : own);
    }
    EXPECT_EQ(lines, fromParagraphs);
}

// Texts of all sorts, in several fonts and widths.
TEST(WordWrapTest, linesFitAndBreakOnlyWhereTheNextWordWouldNot) {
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
                SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width));
                expectWrapped(font, text, width);
                if (::testing::Test::HasFailure())
                    return;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 4000);
}

}
