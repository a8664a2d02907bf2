#pragma once

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The text poppler finds in a PDF: "-layout" keeps the page's arrangement,
// "-raw" the order in which things were drawn.
inline QString pdfText(const QString& path, const QString& mode = QStringLiteral("-layout")) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {mode, path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed (scripts/deps.sh --tests installs poppler-utils)";
        return {};
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// A text with every blank and line break taken out, so that a value broken
// over lines still reads as one.
inline QString squeezed(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Page `page` (1-based) of a PDF as poppler draws it at `dotsPerInch`, in
// shades of grey (a page at a printer's resolution stays small); a null image
// when it cannot. With `area` (in pixels at that resolution) only that part
// of the page is drawn, its top left corner becoming the image's (0, 0).
inline QImage pdfPageImage(const QString& path, int dotsPerInch, int page = 1, const QRect& area = {}) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QStringList arguments = {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"), QString::number(page),
                             QStringLiteral("-l"), QString::number(page)};
    if (area.isValid())
        arguments << QStringLiteral("-x") << QString::number(area.x()) << QStringLiteral("-y") << QString::number(area.y())
                  << QStringLiteral("-W") << QString::number(area.width()) << QStringLiteral("-H")
                  << QString::number(area.height());
    arguments << QStringLiteral("-singlefile") << QStringLiteral("-gray") << QStringLiteral("-png") << path << prefix;
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), arguments);
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed (scripts/deps.sh --tests installs poppler-utils)";
        return {};
    }
    // Larger than Qt reads by default.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1024);
    const QImage image(prefix + QStringLiteral(".png"));
    QImageReader::setAllocationLimit(limit);
    return image;
}
