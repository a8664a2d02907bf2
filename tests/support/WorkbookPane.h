#pragma once

#include "support/BoxResponder.h"
#include "support/Find.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <initializer_list>

// A list screen's workbook buttons, used as a person would: Export answers
// its question Yes and saves to `path`; Import opens the pane, chooses the
// file, types the count key by key and confirms.
inline QString exportWorkbook(BoxResponder& boxes, QWidget* screen, const QString& path) {
    boxes.answer(ui::Yes);
    boxes.answerText(path);
    mustFind<QPushButton>(screen, "cmdExport")->click();
    return path;
}

inline void importWorkbook(BoxResponder& boxes, QWidget* screen, const QString& path, const QString& count) {
    mustFind<QPushButton>(screen, "cmdImport")->click();
    boxes.answerText(path);
    mustFind<QPushButton>(screen, "cmdSelectExcelFile")->click();
    auto* total = mustFind<QLineEdit>(screen, "txtTotalRecords");
    total->clear();
    QTest::keyClicks(total, count);
    boxes.answer(ui::Yes);
    mustFind<QPushButton>(screen, "cmdImportData")->click();
}

// A workbook of texts in the given cells (rows and columns counted from 1),
// as a school would fill one in.
struct SheetCell {
    int row;
    int column;
    QString text;
};

inline void writeSheet(const QString& path, std::initializer_list<SheetCell> cells) {
    wb::WorkbookWriter writer(path);
    for (const SheetCell& cell : cells)
        writer.setText(cell.row, cell.column, cell.text);
    writer.save();
}
