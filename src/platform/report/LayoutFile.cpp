#include "platform/report/LayoutFile.h"

#include "platform/system/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace report {
namespace {

struct Reader {
    const QByteArray& text;
    QString fileName;

    int lineAt(qsizetype offset) const { return int(text.left(offset).count('\n')) + 1; }

    // The line of the first `"key": "value"` pair in the file, so that an
    // error inside an object points at the object.
    int lineOf(const QString& key, const QString& value) const {
        const QRegularExpression pair(QStringLiteral("\"%1\"\\s*:\\s*\"%2\"")
                                          .arg(QRegularExpression::escape(key), QRegularExpression::escape(value)));
        const auto match = pair.match(QString::fromUtf8(text));
        return match.hasMatch() ? lineAt(QString::fromUtf8(text).left(match.capturedStart()).toUtf8().size()) : 1;
    }

    [[noreturn]] void fail(int line, const QString& what) const {
        throw AppError(BadLayoutFile, QStringLiteral("Invalid report layout %1, line %2: %3").arg(fileName).arg(line).arg(what));
    }
};

const QList<QPair<QString, SectionKind>> kKinds = {
    {QStringLiteral("reportHeader"), SectionKind::ReportHeader}, {QStringLiteral("pageHeader"), SectionKind::PageHeader},
    {QStringLiteral("detail"), SectionKind::Detail}, {QStringLiteral("pageFooter"), SectionKind::PageFooter},
    {QStringLiteral("reportFooter"), SectionKind::ReportFooter},
};
const QList<QPair<QString, ObjectKind>> kTypes = {
    {QStringLiteral("text"), ObjectKind::Text}, {QStringLiteral("field"), ObjectKind::Field},
    {QStringLiteral("line"), ObjectKind::Line}, {QStringLiteral("box"), ObjectKind::Box},
    {QStringLiteral("picture"), ObjectKind::Picture},
};

Qt::Alignment alignOf(const QString& name) {
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter | Qt::AlignVCenter;
    if (name == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QString alignName(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

ReportObject readObject(const Reader& reader, const QJsonObject& json, const QStringList& columns) {
    ReportObject o;
    const QString type = json.value(QLatin1String("type")).toString();
    bool known = false;
    for (const auto& [name, kind] : kTypes)
        if (name == type) {
            o.kind = kind;
            known = true;
        }
    if (!known)
        reader.fail(reader.lineOf(QStringLiteral("type"), type), QStringLiteral("unknown object type \"%1\"").arg(type));
    o.name = json.value(QLatin1String("name")).toString();
    if (o.kind == ObjectKind::Line)
        o.rect = QRectF(QPointF(json[QLatin1String("x1")].toDouble(), json[QLatin1String("y1")].toDouble()),
                        QPointF(json[QLatin1String("x2")].toDouble(), json[QLatin1String("y2")].toDouble()));
    else
        o.rect = QRectF(json[QLatin1String("x")].toDouble(), json[QLatin1String("y")].toDouble(),
                        json[QLatin1String("w")].toDouble(), json[QLatin1String("h")].toDouble());
    o.text = json.value(QLatin1String("text")).toString();
    o.field = json.value(QLatin1String("field")).toString();
    if (o.kind == ObjectKind::Field) {
        if (o.field.isEmpty())
            reader.fail(reader.lineOf(QStringLiteral("type"), type), QStringLiteral("a field object without a field"));
        if (!columns.isEmpty() && !columns.contains(o.field, Qt::CaseInsensitive))
            reader.fail(reader.lineOf(QStringLiteral("field"), o.field), QStringLiteral("unknown column \"%1\"").arg(o.field));
    }
    o.format = json.value(QLatin1String("format")).toString();
    o.fontFamily = json.value(QLatin1String("font")).toString(o.fontFamily);
    o.fontSize = json.value(QLatin1String("size")).toDouble(o.fontSize);
    o.bold = json.value(QLatin1String("bold")).toBool();
    o.italic = json.value(QLatin1String("italic")).toBool();
    o.underline = json.value(QLatin1String("underline")).toBool();
    o.wrap = json.value(QLatin1String("wrap")).toBool();
    o.align = alignOf(json.value(QLatin1String("align")).toString());
    o.penWidth = json.value(QLatin1String("width")).toDouble(o.penWidth);
    if (json.contains(QLatin1String("color")))
        o.color = QColor(json.value(QLatin1String("color")).toString());
    if (json.contains(QLatin1String("fill")))
        o.fill = QColor(json.value(QLatin1String("fill")).toString());
    o.file = json.value(QLatin1String("file")).toString();
    o.keepAspect = json.value(QLatin1String("keepAspect")).toBool(true);
    o.nativeSize = json.value(QLatin1String("nativeSize")).toBool(false);
    return o;
}

}  // namespace

Layout parseLayout(const QByteArray& text, const QString& fileName, const QStringList& columns) {
    const Reader reader{text, fileName};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        reader.fail(reader.lineAt(error.offset), error.errorString());
    if (!doc.isObject())
        reader.fail(1, QStringLiteral("the file does not hold one layout"));
    const QJsonObject root = doc.object();
    Layout layout;
    layout.name = root.value(QLatin1String("name")).toString(QFileInfo(fileName).completeBaseName());
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    layout.pageSize = QSizeF(page.value(QLatin1String("width")).toDouble(layout.pageSize.width()),
                             page.value(QLatin1String("height")).toDouble(layout.pageSize.height()));
    const QJsonArray margins = page.value(QLatin1String("margins")).toArray();
    if (margins.size() == 4) {
        layout.marginLeft = margins[0].toDouble();
        layout.marginTop = margins[1].toDouble();
        layout.marginRight = margins[2].toDouble();
        layout.marginBottom = margins[3].toDouble();
    }
    for (const QJsonValue& value : root.value(QLatin1String("sections")).toArray()) {
        const QJsonObject json = value.toObject();
        Section section;
        section.name = json.value(QLatin1String("name")).toString();
        const QString kind = json.value(QLatin1String("kind")).toString();
        bool known = false;
        for (const auto& [name, k] : kKinds)
            if (name == kind) {
                section.kind = k;
                known = true;
            }
        if (!known)
            reader.fail(reader.lineOf(QStringLiteral("kind"), kind), QStringLiteral("unknown section kind \"%1\"").arg(kind));
        section.height = json.value(QLatin1String("height")).toDouble();
        section.across = std::max(1, json.value(QLatin1String("across")).toInt(1));
        section.acrossStep = json.value(QLatin1String("acrossStep")).toDouble();
        for (const QJsonValue& object : json.value(QLatin1String("objects")).toArray())
            section.objects << readObject(reader, object.toObject(), columns);
        layout.sections << section;
    }
    return layout;
}

Layout readLayoutFile(const QString& path, const QStringList& columns) {
    QFile file(path);
    if (!file.exists())
        throw AppError(err::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(path));
    return parseLayout(file.readAll(), QFileInfo(path).fileName(), columns);
}

QByteArray layoutToText(const Layout& layout) {
    QJsonObject root;
    root[QLatin1String("name")] = layout.name;
    root[QLatin1String("page")] = QJsonObject{
        {QLatin1String("width"), layout.pageSize.width()},
        {QLatin1String("height"), layout.pageSize.height()},
        {QLatin1String("margins"), QJsonArray{layout.marginLeft, layout.marginTop, layout.marginRight, layout.marginBottom}},
    };
    QJsonArray sections;
    for (const Section& s : layout.sections) {
        QJsonObject json;
        json[QLatin1String("name")] = s.name;
        for (const auto& [name, k] : kKinds)
            if (k == s.kind)
                json[QLatin1String("kind")] = name;
        json[QLatin1String("height")] = s.height;
        if (s.across > 1) {
            json[QLatin1String("across")] = s.across;
            json[QLatin1String("acrossStep")] = s.acrossStep;
        }
        QJsonArray objects;
        for (const ReportObject& o : s.objects) {
            QJsonObject j;
            for (const auto& [name, k] : kTypes)
                if (k == o.kind)
                    j[QLatin1String("type")] = name;
            if (!o.name.isEmpty())
                j[QLatin1String("name")] = o.name;
            if (o.kind == ObjectKind::Line) {
                j[QLatin1String("x1")] = o.rect.left();
                j[QLatin1String("y1")] = o.rect.top();
                j[QLatin1String("x2")] = o.rect.right();
                j[QLatin1String("y2")] = o.rect.bottom();
            } else {
                j[QLatin1String("x")] = o.rect.x();
                j[QLatin1String("y")] = o.rect.y();
                j[QLatin1String("w")] = o.rect.width();
                j[QLatin1String("h")] = o.rect.height();
            }
            if (o.kind == ObjectKind::Text)
                j[QLatin1String("text")] = o.text;
            if (o.kind == ObjectKind::Field) {
                j[QLatin1String("field")] = o.field;
                if (!o.format.isEmpty())
                    j[QLatin1String("format")] = o.format;
            }
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Field) {
                j[QLatin1String("font")] = o.fontFamily;
                j[QLatin1String("size")] = o.fontSize;
                if (o.bold) j[QLatin1String("bold")] = true;
                if (o.italic) j[QLatin1String("italic")] = true;
                if (o.underline) j[QLatin1String("underline")] = true;
                if (o.wrap) j[QLatin1String("wrap")] = true;
                j[QLatin1String("align")] = alignName(o.align);
            }
            if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Box)
                j[QLatin1String("width")] = o.penWidth;
            if (o.color != QColor(Qt::black))
                j[QLatin1String("color")] = o.color.name();
            if (o.fill.isValid())
                j[QLatin1String("fill")] = o.fill.name();
            if (o.kind == ObjectKind::Picture) {
                if (!o.file.isEmpty())
                    j[QLatin1String("file")] = o.file;
                if (!o.keepAspect)
                    j[QLatin1String("keepAspect")] = false;
                if (o.nativeSize)
                    j[QLatin1String("nativeSize")] = true;
            }
            objects << j;
        }
        json[QLatin1String("objects")] = objects;
        sections << json;
    }
    root[QLatin1String("sections")] = sections;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}
