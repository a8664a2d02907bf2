#include "platform/workbook/CellText.h"
#include "platform/workbook/Readers.h"

#include <QFile>
#include <QHash>
#include <QVector>
#include <QXmlStreamReader>

#include <unzip.h>

namespace wb::detail {

namespace {

// A .xlsx file is a zip of XML parts; this reads whole parts from it.
class Package {
public:
    explicit Package(const QString& path) : path_(path), zip_(unzOpen64(QFile::encodeName(path).constData())) {
        if (!zip_)
            throwDamaged(path, QStringLiteral("it is not a valid zip package"));
    }
    ~Package() { unzClose(zip_); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool has(const QString& name) { return unzLocateFile(zip_, name.toUtf8().constData(), 2) == UNZ_OK; }

    // The part's bytes; empty when the package has no such part.
    QByteArray read(const QString& name) {
        if (!has(name))
            return {};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throwDamaged(path_, QStringLiteral("its part %1 cannot be opened").arg(name));
        if (info.uncompressed_size > quint64(MaxPartBytes) || inflated_ + qint64(info.uncompressed_size) > MaxPackageBytes)
            tooLarge(name);
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            throwDamaged(path_, QStringLiteral("its part %1 cannot be opened").arg(name));
        QByteArray data;
        char buffer[65536];
        int n = 0;
        // The stated size may lie: what actually comes out is counted too.
        while ((n = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
            if (data.size() + n > MaxPartBytes || inflated_ + data.size() + n > MaxPackageBytes) {
                unzCloseCurrentFile(zip_);
                tooLarge(name);
            }
            data.append(buffer, n);
        }
        const int closed = unzCloseCurrentFile(zip_);
        if (n < 0 || closed != UNZ_OK)
            throwDamaged(path_, QStringLiteral("its part %1 is damaged").arg(name));
        inflated_ += data.size();
        return data;
    }

    const QString& path() const { return path_; }

private:
    [[noreturn]] void tooLarge(const QString& name) {
        throwDamaged(path_, QStringLiteral("its part %1 is larger than a workbook this program reads").arg(name));
    }
    QString path_;
    unzFile zip_;
    qint64 inflated_ = 0;
};

void checkXml(const QXmlStreamReader& xml, Package& package, const QString& part) {
    if (xml.hasError())
        throwDamaged(package.path(), QStringLiteral("its part %1 is not well-formed XML (%2)").arg(part, xml.errorString()));
}

// Target of a relationship, as a part name from the package root.
QString resolveTarget(const QString& sourceFolder, const QString& target) {
    QStringList parts = target.startsWith(QLatin1Char('/')) ? QStringList() : sourceFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != QLatin1String("."))
            parts.append(piece);
    }
    return parts.join(QLatin1Char('/'));
}

QString folderOf(const QString& part) {
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

struct Relationship {
    QString type;     // last segment of the type URI ("worksheet", "sharedStrings", ...)
    QString target;   // part name from the root
};

QHash<QString, Relationship> readRelationships(Package& package, const QString& sourcePart) {
    const QString folder = folderOf(sourcePart);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
                             + sourcePart.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
    QHash<QString, Relationship> result;
    const QByteArray data = package.read(relsPart);
    if (data.isEmpty())
        return result;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const auto a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                continue;
            const QString type = a.value(QLatin1String("Type")).toString();
            result.insert(a.value(QLatin1String("Id")).toString(),
                          {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                           resolveTarget(folder, a.value(QLatin1String("Target")).toString())});
        }
    }
    checkXml(xml, package, relsPart);
    return result;
}

QString partOfType(const QHash<QString, Relationship>& rels, const QString& type, const QString& fallback) {
    for (const Relationship& r : rels)
        if (r.type == type)
            return r.target;
    return fallback;
}

// Text of a string item (<si> or <is>): its <t> runs, without phonetic guides.
QString readStringItem(QXmlStreamReader& xml) {
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return cell::unescapeText(text);
}

QStringList readSharedStrings(Package& package, const QString& part) {
    QStringList strings;
    const QByteArray data = package.read(part);
    if (data.isEmpty())
        return strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(readStringItem(xml));
    }
    checkXml(xml, package, part);
    return strings;
}

// For each cell style (index of <xf> in <cellXfs>), whether it shows dates.
QVector<bool> readDateStyles(Package& package, const QString& part) {
    QHash<int, QString> codes;
    QVector<bool> dateStyles;
    const QByteArray data = package.read(part);
    if (data.isEmpty())
        return dateStyles;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                dateStyles.append(cell::isDateFormat(id, codes.value(id)));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    checkXml(xml, package, part);
    return dateStyles;
}

// "AB12" → column 28, row 12; false when it is no cell reference.
bool parseReference(QStringView ref, int& row, int& column) {
    // Counting stops past the largest sheet, so no length of reference overflows.
    qsizetype i = 0;
    int col = 0, r = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const QChar letter = ref[i].toUpper();
        if (letter < QLatin1Char('A') || letter > QLatin1Char('Z'))
            return false;
        col = col * 26 + (letter.unicode() - 'A' + 1);
        if (col > MaxColumns)
            return false;
    }
    const qsizetype letters = i;
    for (; i < ref.size() && ref[i] >= QLatin1Char('0') && ref[i] <= QLatin1Char('9'); ++i) {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > MaxRows)
            return false;
    }
    if (letters == 0 || i == letters || i != ref.size() || r < 1)
        return false;
    row = r;
    column = col;
    return true;
}

struct Styles {
    QStringList sharedStrings;
    QVector<bool> dateStyles;
    bool epoch1904 = false;
};

QString cellText(const QString& type, const QString& value, int style, const Styles& styles) {
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < styles.sharedStrings.size() ? styles.sharedStrings[index] : QString();
    }
    if (type == QLatin1String("b"))
        return value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == QLatin1String("d"))
        return cell::isoDateText(value.trimmed());
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return cell::unescapeText(value);
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        return value;
    if (style >= 0 && style < styles.dateStyles.size() && styles.dateStyles[style])
        return cell::serialDateText(number, styles.epoch1904);
    return cell::numberText(number);
}

Sheet readWorksheet(Package& package, const QString& part, const Styles& styles) {
    const QByteArray data = package.read(part);
    if (data.isEmpty())
        throwDamaged(package.path(), QStringLiteral("its sheet %1 is missing").arg(part));
    Sheet sheet;
    QXmlStreamReader xml(data);
    int row = 0, column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            bool ok = true;
            row = r.isEmpty() ? row + 1 : r.toInt(&ok);
            if (!ok || row < 1 || row > MaxRows)
                throwDamaged(package.path(), QStringLiteral("a row has the bad number \"%1\"").arg(r.toString()));
            column = 0;
        } else if (xml.name() == QLatin1String("c")) {
            const auto a = xml.attributes();
            const QString type = a.value(QLatin1String("t")).toString();
            const QStringView s = a.value(QLatin1String("s"));
            const int style = s.isEmpty() ? -1 : s.toInt();
            int r = row, c = column + 1;
            const QStringView ref = a.value(QLatin1String("r"));
            if (!ref.isEmpty() && !parseReference(ref, r, c))
                throwDamaged(package.path(), QStringLiteral("a cell has the bad reference \"%1\"").arg(ref.toString()));
            if (c > MaxColumns)
                throwDamaged(package.path(), QStringLiteral("a row has more cells than a sheet can hold"));
            row = r;
            column = c;
            QString value;
            bool inlineText = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.name() == QLatin1String("is")) {
                    value = readStringItem(xml);
                    inlineText = true;
                }
            }
            sheet.setCell(row, column, inlineText ? value : cellText(type, value, style, styles));
            if (sheet.cellCount() > MaxCells)
                throwDamaged(package.path(), QStringLiteral("its sheet holds more cells than this program reads"));
            if (type == QLatin1String("e"))
                sheet.markError(row, column);
        }
    }
    checkXml(xml, package, part);
    return sheet;
}

}

Sheet readXlsx(const QString& path) {
    Package package(path);
    const auto rootRels = readRelationships(package, QString());
    const QString workbookPart = partOfType(rootRels, QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
    if (!package.has(workbookPart))
        throwDamaged(path, QStringLiteral("it holds no workbook"));
    const auto rels = readRelationships(package, workbookPart);

    Styles styles;
    QStringList sheetIds;
    int activeTab = 0;
    QXmlStreamReader xml(package.read(workbookPart));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto v = a.value(QLatin1String("date1904"));
            styles.epoch1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("workbookView") && a.hasAttribute(QLatin1String("activeTab"))) {
            activeTab = a.value(QLatin1String("activeTab")).toInt();
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            for (const auto& attribute : a)
                if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toString();
            sheetIds.append(id);
        }
    }
    checkXml(xml, package, workbookPart);
    if (sheetIds.isEmpty())
        throwDamaged(path, QStringLiteral("it has no sheet"));
    if (activeTab < 0 || activeTab >= sheetIds.size())
        activeTab = 0;
    const QString sheetPart = rels.value(sheetIds[activeTab]).target;
    if (sheetPart.isEmpty())
        throwDamaged(path, QStringLiteral("its active sheet is missing"));

    const QString folder = folderOf(workbookPart);
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    styles.sharedStrings = readSharedStrings(package, partOfType(rels, QStringLiteral("sharedStrings"), prefix + QStringLiteral("sharedStrings.xml")));
    styles.dateStyles = readDateStyles(package, partOfType(rels, QStringLiteral("styles"), prefix + QStringLiteral("styles.xml")));
    return readWorksheet(package, sheetPart, styles);
}

}
