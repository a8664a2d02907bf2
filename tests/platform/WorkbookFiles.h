#pragma once

#include "platform/system/AppError.h"
#include "platform/workbook/WorkbookReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Writes `bytes` as the file `name` in `dir`; returns its path.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// Reading `path` must end in the workbook error, and the error must name the file.
inline void expectRefusedNamingTheFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    SCOPED_TRACE(name.toStdString());
    try {
        wb::readActiveSheet(path);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), wb::NotAWorkbook);
        EXPECT_TRUE(e.description().contains(name)) << e.description().toStdString();
    }
}

// The workbook error's text for `bytes` written as `name` in `dir`; the error must name the file.
inline QString refusal(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = writeFile(dir, name, bytes);
    expectRefusedNamingTheFile(path);
    try {
        wb::readActiveSheet(path);
    } catch (const AppError& e) {
        return e.description();
    }
    return {};
}
