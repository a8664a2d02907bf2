/*
 * Turns a report layout's JSON text into a Layout and back again. parseLayout first has LineMap
 * scan the raw bytes for nesting depth, repeated keys and the line of each object and key. It then
 * lets Qt parse the text and walks the result from the top down: page, then sections, then each
 * section's objects. Each step goes through Reader, whose helpers check each key's type and range
 * and throw an AppError naming the file and line at the first problem. readLayoutFile keeps a
 * cache of parsed texts by path, and layoutToText writes a Layout back using the same name tables.
 */
#include "platform/report/LayoutFile.h"

#include "platform/system/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QColor>
#include <QHash>
#include <cmath>
#include <utility>

namespace report {
namespace {

// Where each object and key of the text stands: QJsonDocument keeps no
// positions, so one pass over the text notes the line of every object
// ("/sections/2/objects/5") and of every key ("/sections/2/height"). Each
// object or list is numbered as it opens and known by its parent's number and
// its key or place there, so the map holds each key once, however deep the
// text nests: it takes room in proportion to the text.
struct LineMap {
    // No layout nests deeper than five (sections, their objects, a page's
    // margins): a text nesting further is refused before it is parsed.
    static constexpr int MaxDepth = 32;

    using Step = std::pair<int, QString>;   // a container's number, a key or place in it
    // Keyed by the parent's number and a key, or a list place written as decimal text, so
    // "/sections/2" is looked up as {0,"sections"} and then {that list's number,"2"}.
    QHash<Step, int> containers;            // the number of the object or list there
    // Indexed by the order in which containers open, so the root is always number 0 and each list
    // holds 0 in place of a line.
    QList<int> objectLines;                 // by number; 0 for a list
    QHash<Step, int> keys;                  // the line of each key
    // Only the first repeat is kept; parseLayout reports it only once the text has parsed as valid
    // JSON.
    QString twice;   // the first key given twice in one object, with its line
    int twiceLine = 0;
    // Scanning stops at this line, so the maps hold only what came before it.
    int tooDeepLine = 0;   // where the text first nests deeper than MaxDepth

    // A tokenizer just fine enough for positions. It counts newlines and skips each string, and
    // treats a string as a key only while the innermost object waits for one; ':' ends that wait,
    // and ',' renews it in an object or moves to the next place in a list. Numbers, true, false
    // and null pass unnoticed. Example: {"a":[{"b":1}]} numbers the object 0, the list 1 and the
    // inner object 2, and files containers {0,"a"}→1 and {1,"0"}→2 and keys {0,"a"} and {2,"b"}.
    explicit LineMap(const QByteArray& text) {
        // Only objects read expectKey; in a list, index counts the commas seen so far, which is
        // the place of the current element.
        struct Frame { bool object; int number; int index = 0; QString key; bool expectKey = true; };
        QList<Frame> stack;
        int line = 1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\n') {
                ++line;
            } else if (c == '"') {
                // A backslash skips the byte after it, so an escaped quote does not end the
                // string; i stops on the closing quote, or at the end of a string that never
                // closes.
                const qsizetype start = ++i;
                while (i < text.size() && text[i] != '"')
                    i += text[i] == '\\' ? 2 : 1;
                if (!stack.isEmpty() && stack.last().object && stack.last().expectKey) {
                    Frame& top = stack.last();
                    top.key = QString::fromUtf8(text.mid(start, i - start));
                    const Step at{top.number, top.key};
                    // The same key in two different objects is no repeat, because the container
                    // numbers differ.
                    if (keys.contains(at) && twice.isEmpty()) {
                        twice = top.key;
                        twiceLine = line;
                    }
                    // Inserting again overwrites, so for a repeated key keyLine gives its later
                    // line.
                    keys.insert(at, line);
                }
            } else if (c == ':') {
                if (!stack.isEmpty())
                    stack.last().expectKey = false;
            } else if (c == ',') {
                if (!stack.isEmpty()) {
                    if (stack.last().object)
                        stack.last().expectKey = true;
                    else
                        ++stack.last().index;
                }
            } else if (c == '{' || c == '[') {
                // Stopping here bounds the stack and leaves the maps partial; parseLayout checks
                // tooDeepLine before it uses them.
                if (stack.size() == MaxDepth) {
                    tooDeepLine = line;
                    return;
                }
                const int number = int(objectLines.size());
                objectLines.append(c == '{' ? line : 0);
                if (!stack.isEmpty()) {
                    const Frame& top = stack.last();
                    // A nested container is filed under the parent's current key, or under its
                    // place as text inside a list; the root has no parent and is filed under
                    // nothing.
                    containers.insert(Step{top.number, top.object ? top.key : QString::number(top.index)}, number);
                }
                stack.append(Frame{c == '{', number, 0, QString(), true});
            } else if ((c == '}' || c == ']') && !stack.isEmpty()) {
                // A closer with nothing open is ignored here, and the JSON parse refuses that text
                // later.
                stack.removeLast();
            }
        }
    }

    // The number of the object or list at `path` ("/sections/2"), -1 when there is none.
    int containerAt(const QString& path) const {
        // -1 only when the text opened no container at all.
        if (objectLines.isEmpty())
            return -1;
        int number = 0;
        // Each step follows one edge from the root, number 0, so an empty path gives the root
        // itself. Example: "/sections/2" goes from {0,"sections"} to the list, then from
        // {list,"2"} to the third section.
        for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            number = containers.value(Step{number, step}, -1);
            if (number < 0)
                break;
        }
        return number;
    }
    int objectLine(const QString& path) const {
        const int number = containerAt(path);
        // Gives 0 both for an unknown path and for a list, which has no line of its own.
        return number >= 0 && objectLines[number] > 0 ? objectLines[number] : 0;
    }
    int keyLine(const QString& path, const QString& key) const {
        const int number = containerAt(path);
        // Gives 0 when either the path or the key is not in the text.
        return number >= 0 ? keys.value(Step{number, key}, 0) : 0;
    }
};

// Carries the text and file name through the checks. Each helper either returns a checked value or
// throws, so the readers below need no error paths of their own.
struct Reader {
    const QByteArray& text;
    QString fileName;
    // Members start up in the order they are declared, so text is bound before this map scans it;
    // moving it above text would have it scan an unbound reference.
    LineMap lines{text};
    // In points: a letter taller than the page shows nowhere on it, and
    // shrinking one to fit its place would take a step for every few points.
    double largestFont = 0;

    // Turns a parse error's byte offset into a line by counting the newlines before it; any offset
    // on the first line gives 1.
    int lineAt(qsizetype offset) const { return int(text.left(offset).count('\n')) + 1; }
    int objectLine(const QString& path) const {
        const int line = lines.objectLine(path);
        return line > 0 ? line : 1;
    }
    int keyLine(const QString& path, const QString& key) const {
        const int line = lines.keyLine(path, key);
        // Falls back to the enclosing object's line for a key the text does not hold.
        return line > 0 ? line : objectLine(path);
    }

    [[noreturn]] void fail(int line, const QString& what) const {
        throw AppError(BadLayoutFile, QStringLiteral("Invalid report layout %1, line %2: %3").arg(fileName).arg(line).arg(what));
    }
    [[noreturn]] void failKey(const QString& path, const QString& key, const QString& what) const {
        fail(keyLine(path, key), QStringLiteral("\"%1\" %2").arg(key, what));
    }

    // Every key of the object must be one the object knows.
    void onlyKeys(const QJsonObject& json, const QString& path, const QStringList& known) const {
        // Fails on the first unknown key in the QJsonObject's iteration order, not necessarily the
        // first one in the text.
        for (auto it = json.begin(); it != json.end(); ++it)
            if (!known.contains(it.key()))
                fail(keyLine(path, it.key()), QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
    void require(const QJsonObject& json, const QString& path, const QString& key, const QString& what) const {
        // The key is absent, so the message points at the object's own line.
        if (!json.contains(key))
            fail(objectLine(path), QStringLiteral("%1 without \"%2\"").arg(what, key));
    }

    enum class Range { Any, NotNegative, Positive };
    // A missing key gives `otherwise` without any range check. isDouble holds for any JSON number,
    // so 3 and 3.5 both pass; Positive refuses 0, while NotNegative allows it.
    double number(const QJsonObject& json, const QString& path, const QString& key, double otherwise,
                  Range range = Range::Any) const {
        if (!json.contains(key))
            return otherwise;
        const QJsonValue v = json.value(key);
        if (!v.isDouble())
            failKey(path, key, QStringLiteral("must be a number"));
        const double d = v.toDouble();
        if (range == Range::Positive && !(d > 0))
            failKey(path, key, QStringLiteral("must be more than 0"));
        if (range == Range::NotNegative && d < 0)
            failKey(path, key, QStringLiteral("must not be negative"));
        return d;
    }
    // Only JSON true or false is accepted; 0, 1 or "true" fail.
    bool flag(const QJsonObject& json, const QString& path, const QString& key, bool otherwise) const {
        if (!json.contains(key))
            return otherwise;
        if (!json.value(key).isBool())
            failKey(path, key, QStringLiteral("must be true or false"));
        return json.value(key).toBool();
    }
    QString text_(const QJsonObject& json, const QString& path, const QString& key, const QString& otherwise = {}) const {
        if (!json.contains(key))
            return otherwise;
        if (!json.value(key).isString())
            failKey(path, key, QStringLiteral("must be a text in quotes"));
        return json.value(key).toString();
    }
    // The value passes through text_ first, so a non-string fails as "must be a text in quotes"
    // before the colour-name check.
    QColor colour(const QJsonObject& json, const QString& path, const QString& key, const QColor& otherwise) const {
        if (!json.contains(key))
            return otherwise;
        const QString name = text_(json, path, key);
        if (!QColor::isValidColorName(name))
            failKey(path, key, QStringLiteral("is not a colour: \"%1\"").arg(name));
        return QColor(name);
    }
    QJsonArray array(const QJsonObject& json, const QString& path, const QString& key) const {
        // A missing key gives an empty list, so a missing "sections" or "objects" means there are
        // none.
        if (!json.contains(key))
            return {};
        if (!json.value(key).isArray())
            failKey(path, key, QStringLiteral("must be a list in [ ]"));
        return json.value(key).toArray();
    }
    // One of the names a key may take, e.g. an object's type.
    template <typename T>
    T choice(const QJsonObject& json, const QString& path, const QString& key, const QList<QPair<QString, T>>& names,
             const QString& what) const {
        // A missing key reads as an empty text, which matches no name and fails as unknown; that
        // is why callers require the key first, for a clearer message. fail never returns, so
        // nothing has to follow the loop.
        const QString value = text_(json, path, key);
        for (const auto& [name, v] : names)
            if (name == value)
                return v;
        fail(keyLine(path, key), QStringLiteral("unknown %1 \"%2\"").arg(what, value));
    }
    // List elements have no key line of their own, so the caller passes the line of the list's
    // key.
    QJsonObject object(const QJsonValue& value, int lineIfNot) const {
        if (!value.isObject())
            fail(lineIfNot, QStringLiteral("an object in { } expected"));
        return value.toObject();
    }
};

// Shared with layoutToText, so each kind is written under the same name it is read by.
const QList<QPair<QString, SectionKind>> kKinds = {
    {QStringLiteral("reportHeader"), SectionKind::ReportHeader}, {QStringLiteral("pageHeader"), SectionKind::PageHeader},
    {QStringLiteral("detail"), SectionKind::Detail}, {QStringLiteral("pageFooter"), SectionKind::PageFooter},
    {QStringLiteral("reportFooter"), SectionKind::ReportFooter},
};
// Shared with layoutToText in the same way for object types.
const QList<QPair<QString, ObjectKind>> kTypes = {
    {QStringLiteral("text"), ObjectKind::Text}, {QStringLiteral("field"), ObjectKind::Field},
    {QStringLiteral("line"), ObjectKind::Line}, {QStringLiteral("box"), ObjectKind::Box},
    {QStringLiteral("picture"), ObjectKind::Picture},
};
// Every choice also centres vertically; alignName maps an alignment back to its name.
const QList<QPair<QString, Qt::Alignment>> kAligns = {
    {QStringLiteral("left"), Qt::AlignLeft | Qt::AlignVCenter},
    {QStringLiteral("center"), Qt::AlignHCenter | Qt::AlignVCenter},
    {QStringLiteral("right"), Qt::AlignRight | Qt::AlignVCenter},
};

// Checks centre before right, so a value holding both reads as center; everything else, left
// included, is written as left.
QString alignName(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// The keys each type allows. Every type gets type, name and color, and a line takes two end points
// in place of x, y, w and h. A field has no "text" key, so onlyKeys refuses one and the text read
// for a field stays empty. An enum value the switch does not list allows only the three common
// keys.
QStringList keysOf(ObjectKind kind) {
    QStringList keys = {QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("color")};
    const QStringList rect = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")};
    const QStringList text = {QStringLiteral("font"), QStringLiteral("size"), QStringLiteral("bold"), QStringLiteral("italic"),
                              QStringLiteral("underline"), QStringLiteral("align"), QStringLiteral("wrap"), QStringLiteral("grow"),
                              QStringLiteral("lines")};
    switch (kind) {
    case ObjectKind::Text:
        return keys + rect + text + QStringList{QStringLiteral("text")};
    case ObjectKind::Field:
        return keys + rect + text + QStringList{QStringLiteral("field"), QStringLiteral("format")};
    case ObjectKind::Line:
        return keys + QStringList{QStringLiteral("x1"), QStringLiteral("y1"), QStringLiteral("x2"), QStringLiteral("y2"),
                                  QStringLiteral("width")};
    case ObjectKind::Box:
        return keys + rect + QStringList{QStringLiteral("width"), QStringLiteral("fill")};
    case ObjectKind::Picture:
        return keys + rect + QStringList{QStringLiteral("file"), QStringLiteral("keepAspect"), QStringLiteral("nativeSize")};
    }
    return keys;
}

ReportObject readObject(const Reader& reader, const QJsonObject& json, const QString& path, const QStringList& columns) {
    using Range = Reader::Range;
    ReportObject o;
    // The type is settled first, then the unknown keys, before any value is read, so a wrong type
    // or a stray key is reported ahead of a bad value.
    reader.require(json, path, QStringLiteral("type"), QStringLiteral("an object"));
    o.kind = reader.choice(json, path, QStringLiteral("type"), kTypes, QStringLiteral("object type"));
    // The raw type name is used only in messages; choice has already proved it is a string.
    const QString type = json.value(QLatin1String("type")).toString();
    reader.onlyKeys(json, path, keysOf(o.kind));
    o.name = reader.text_(json, path, QStringLiteral("name"));
    o.color = reader.colour(json, path, QStringLiteral("color"), o.color);
    if (o.kind == ObjectKind::Line) {
        for (const char* key : {"x1", "y1", "x2", "y2"})
            reader.require(json, path, QLatin1String(key), QStringLiteral("a line"));
        // Each end must be a non-negative number. The points become the top-left and bottom-right
        // corners as given, not reordered, and layoutToText writes them back as x1, y1, x2, y2.
        auto at = [&](const char* key) { return reader.number(json, path, QLatin1String(key), 0, Range::NotNegative); };
        o.rect = QRectF(QPointF(at("x1"), at("y1")), QPointF(at("x2"), at("y2")));
        // A line's width must be above 0, while a box's may be 0.
        o.penWidth = reader.number(json, path, QStringLiteral("width"), o.penWidth, Range::Positive);
    } else {
        // A field may have no rectangle at all: it is not drawn, but the
        // program finds it (the pictures' fields of the identity card).
        const bool placed = json.contains(QLatin1String("x")) || json.contains(QLatin1String("y")) ||
                            json.contains(QLatin1String("w")) || json.contains(QLatin1String("h"));
        // Older files hide such a field with a width and a height of 0.
        const bool hidden = o.kind == ObjectKind::Field && json.value(QLatin1String("w")) == QJsonValue(0) &&
                            json.value(QLatin1String("h")) == QJsonValue(0);
        // Once any of x, y, w, h is given (and always for types other than field), all four are
        // required. A hidden field keeps its default rectangle even if it also gives x or y.
        // Example: a field with only "w":0,"h":0 stays unplaced, while one with "x":5 alone fails
        // for the missing "y".
        if ((placed || o.kind != ObjectKind::Field) && !hidden) {
            const QString what = QStringLiteral("an object of type \"%1\"").arg(type);
            for (const char* key : {"x", "y", "w", "h"})
                reader.require(json, path, QLatin1String(key), what);
            o.rect = QRectF(reader.number(json, path, QStringLiteral("x"), 0, Range::NotNegative),
                            reader.number(json, path, QStringLiteral("y"), 0, Range::NotNegative),
                            reader.number(json, path, QStringLiteral("w"), 0, Range::Positive),
                            reader.number(json, path, QStringLiteral("h"), 0, Range::Positive));
        }
    }
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Field) {
        o.text = reader.text_(json, path, QStringLiteral("text"));
        o.fontFamily = reader.text_(json, path, QStringLiteral("font"), o.fontFamily);
        // The size, whether given or default, may not exceed largestFont, which parseLayout sets
        // to a twentieth of the page height: a page 842 points high allows at most 42.1.
        o.fontSize = reader.number(json, path, QStringLiteral("size"), o.fontSize, Range::Positive);
        if (o.fontSize > reader.largestFont)
            reader.failKey(path, QStringLiteral("size"),
                           QStringLiteral("must be at most %1, the page's height in points").arg(reader.largestFont));
        o.bold = reader.flag(json, path, QStringLiteral("bold"), false);
        o.italic = reader.flag(json, path, QStringLiteral("italic"), false);
        o.underline = reader.flag(json, path, QStringLiteral("underline"), false);
        o.wrap = reader.flag(json, path, QStringLiteral("wrap"), false);
        o.grow = reader.flag(json, path, QStringLiteral("grow"), false);
        // A fractional count is cut down and anything above 100 is held at 100: 2.7 gives 2 and
        // 500 gives 100, while an absent count gives 0.
        o.lines = int(std::min(100.0, reader.number(json, path, QStringLiteral("lines"), 0, Range::NotNegative)));
        if (json.contains(QLatin1String("align"))) {
            const QString align = reader.text_(json, path, QStringLiteral("align"));
            // The names are distinct, so at most one matches; without "align" the object keeps its
            // default alignment.
            bool found = false;
            for (const auto& [name, a] : kAligns)
                if (name == align) {
                    o.align = a;
                    found = true;
                }
            if (!found)
                reader.failKey(path, QStringLiteral("align"),
                               QStringLiteral("is not left, center or right: \"%1\"").arg(align));
        }
    }
    if (o.kind == ObjectKind::Field) {
        reader.require(json, path, QStringLiteral("field"), QStringLiteral("a field object"));
        o.field = reader.text_(json, path, QStringLiteral("field"));
        // An empty column name always fails. The column list is checked only when the caller gives
        // one, and without regard to case.
        if (o.field.isEmpty() || (!columns.isEmpty() && !columns.contains(o.field, Qt::CaseInsensitive)))
            reader.fail(reader.keyLine(path, QStringLiteral("field")), QStringLiteral("unknown column \"%1\"").arg(o.field));
        o.format = reader.text_(json, path, QStringLiteral("format"));
    }
    if (o.kind == ObjectKind::Box) {
        // Unlike a line's, a box's pen width may be 0.
        o.penWidth = reader.number(json, path, QStringLiteral("width"), o.penWidth, Range::NotNegative);
        // Without "fill" the colour is invalid, and layoutToText then leaves it out.
        o.fill = reader.colour(json, path, QStringLiteral("fill"), QColor());
    }
    if (o.kind == ObjectKind::Picture) {
        o.file = reader.text_(json, path, QStringLiteral("file"));
        // keepAspect defaults to true, so layoutToText writes it only when false.
        o.keepAspect = reader.flag(json, path, QStringLiteral("keepAspect"), true);
        o.nativeSize = reader.flag(json, path, QStringLiteral("nativeSize"), false);
    }
    return o;
}

Section readSection(const Reader& reader, const QJsonObject& json, const QString& path, const QStringList& columns) {
    using Range = Reader::Range;
    // Unknown keys come first, then the kind, then the objects, so an object's error is shown
    // before a missing height.
    reader.onlyKeys(json, path, {QStringLiteral("name"), QStringLiteral("kind"), QStringLiteral("height"),
                                 QStringLiteral("across"), QStringLiteral("acrossStep"), QStringLiteral("keepEmpty"),
                                 QStringLiteral("objects")});
    Section section;
    section.name = reader.text_(json, path, QStringLiteral("name"));
    reader.require(json, path, QStringLiteral("kind"), QStringLiteral("a section"));
    section.kind = reader.choice(json, path, QStringLiteral("kind"), kKinds, QStringLiteral("section kind"));
    const QJsonArray objects = reader.array(json, path, QStringLiteral("objects"));
    for (int i = 0; i < objects.size(); ++i) {
        const QString at = path + QStringLiteral("/objects/") + QString::number(i);
        // Each object gets its own path, such as "/sections/2/objects/5", for its line lookups.
        section.objects << readObject(reader, reader.object(objects[i], reader.keyLine(path, QStringLiteral("objects"))),
                                      at, columns);
    }
    reader.require(json, path, QStringLiteral("height"), QStringLiteral("a section"));
    section.height = reader.number(json, path, QStringLiteral("height"), 0, Range::Positive);
    // across defaults to 1 and must be a whole number from 1 to 100: 0 fails as not positive, and
    // 2.5 and 101 fail on the next line.
    const double across = reader.number(json, path, QStringLiteral("across"), 1, Range::Positive);
    if (across != std::trunc(across) || across > 100)
        reader.failKey(path, QStringLiteral("across"), QStringLiteral("must be a whole number from 1 to 100"));
    section.across = int(across);
    // number() gives a missing key's default without a range check, so an absent acrossStep reads
    // as 0 even when across is above 1; the explicit check after it refuses that case. With across
    // at 1, acrossStep may be 0 or absent.
    section.acrossStep = reader.number(json, path, QStringLiteral("acrossStep"), 0,
                                       section.across > 1 ? Range::Positive : Range::NotNegative);
    if (section.across > 1 && !json.contains(QLatin1String("acrossStep")))
        reader.fail(reader.keyLine(path, QStringLiteral("across")), QStringLiteral("\"across\" without \"acrossStep\""));
    section.keepEmpty = reader.flag(json, path, QStringLiteral("keepEmpty"), false);
    return section;
}

}  // namespace

// The checks run in a fixed order: depth, JSON syntax, a single top-level object, repeated keys,
// and only then the values.
Layout parseLayout(const QByteArray& text, const QString& fileName, const QStringList& columns) {
    using Range = Reader::Range;
    Reader reader{text, fileName};
    if (reader.lines.tooDeepLine > 0)
        reader.fail(reader.lines.tooDeepLine, QStringLiteral("the lists and objects nest deeper than %1 levels").arg(LineMap::MaxDepth));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        reader.fail(reader.lineAt(error.offset), error.errorString());
    // A top-level list or a bare value also fails here.
    if (!doc.isObject())
        reader.fail(1, QStringLiteral("the file does not hold one layout"));
    if (!reader.lines.twice.isEmpty())
        reader.fail(reader.lines.twiceLine, QStringLiteral("\"%1\" is given twice").arg(reader.lines.twice));
    const QJsonObject root = doc.object();
    // The empty path names the root object, number 0 in LineMap.
    const QString top;
    reader.onlyKeys(root, top, {QStringLiteral("name"), QStringLiteral("page"), QStringLiteral("sections")});
    Layout layout;
    // Without "name", the file name minus its last extension is used: "report.v2.json" gives
    // "report.v2".
    layout.name = reader.text_(root, top, QStringLiteral("name"), QFileInfo(fileName).completeBaseName());
    if (root.contains(QLatin1String("page"))) {
        const QString at = QStringLiteral("/page");
        const QJsonObject page = reader.object(root.value(QLatin1String("page")), reader.keyLine(top, QStringLiteral("page")));
        reader.onlyKeys(page, at, {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("margins")});
        // Each of width and height defaults to the Layout's own page size and is checked on its
        // own.
        layout.pageSize = QSizeF(reader.number(page, at, QStringLiteral("width"), layout.pageSize.width(), Range::Positive),
                                 reader.number(page, at, QStringLiteral("height"), layout.pageSize.height(), Range::Positive));
        if (page.contains(QLatin1String("margins"))) {
            const QJsonArray margins = reader.array(page, at, QStringLiteral("margins"));
            // Exactly four non-negative numbers are required; the check runs before the indexing
            // below, so margins[0] to margins[3] exist.
            bool numbers = margins.size() == 4;
            for (const QJsonValue& m : margins)
                numbers = numbers && m.isDouble() && m.toDouble() >= 0;
            if (!numbers)
                reader.failKey(at, QStringLiteral("margins"),
                               QStringLiteral("must be four numbers, none negative: left, top, right, bottom"));
            layout.marginLeft = margins[0].toDouble();
            layout.marginTop = margins[1].toDouble();
            layout.marginRight = margins[2].toDouble();
            layout.marginBottom = margins[3].toDouble();
            // The margins are measured against the page size read just above: on a 595-point
            // width, a left of 300 and a right of 300 leave nothing.
            if (layout.marginLeft + layout.marginRight >= layout.pageSize.width() ||
                layout.marginTop + layout.marginBottom >= layout.pageSize.height())
                reader.failKey(at, QStringLiteral("margins"), QStringLiteral("leave no room on the page"));
        }
    }
    // Must be set after the page size is known and before any section is read; left at 0, every
    // font size would fail.
    reader.largestFont = layout.pageSize.height() / 20;
    const QJsonArray sections = reader.array(root, top, QStringLiteral("sections"));
    // Each section carries its path "/sections/i" so the line of any problem inside it can be
    // found.
    for (int i = 0; i < sections.size(); ++i) {
        const QString at = QStringLiteral("/sections/") + QString::number(i);
        layout.sections << readSection(reader, reader.object(sections[i], reader.keyLine(top, QStringLiteral("sections"))),
                                       at, columns);
    }
    return layout;
}

Layout readLayoutFile(const QString& path, const QStringList& columns) {
    QFile file(path);
    if (!file.exists())
        throw AppError(err::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(path));
    // A print opens the same few layouts again and again: the file is read each
    // time, so a library's edit shows at the next print, but text already read
    // is not parsed again.
    struct Parsed {
        QByteArray text;
        QStringList columns;
        Layout layout;
    };
    // Keyed by path. An entry is reused only when both the bytes and the column list equal those
    // it was parsed with, so an edited file or other columns parse again and replace it. A parse
    // that throws stores nothing and leaves any earlier entry in place.
    static QHash<QString, Parsed> parsed;
    const QByteArray text = file.readAll();
    const auto known = parsed.constFind(path);
    if (known != parsed.constEnd() && known->text == text && known->columns == columns)
        return known->layout;
    // Messages and the default name use only the file's name, not its folder.
    Layout layout = parseLayout(text, QFileInfo(path).fileName(), columns);
    parsed.insert(path, Parsed{text, columns, layout});
    return layout;
}

// Builds the text that parseLayout reads. The page, its margins and every section's objects list
// are always written, flags only when they differ from the reader's default, and names come from
// the same tables the reader uses.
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
        // Each kind appears once in kKinds, so exactly one name is written.
        for (const auto& [name, k] : kKinds)
            if (k == s.kind)
                json[QLatin1String("kind")] = name;
        json[QLatin1String("height")] = s.height;
        // across is written only above 1 and always with its step, as readSection requires.
        if (s.across > 1) {
            json[QLatin1String("across")] = s.across;
            json[QLatin1String("acrossStep")] = s.acrossStep;
        }
        if (s.keepEmpty)
            json[QLatin1String("keepEmpty")] = true;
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
            } else if (!(o.kind == ObjectKind::Field && o.rect.isNull())) {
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
            // Font, size and alignment are always written for text and field objects, flags only
            // when set.
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Field) {
                j[QLatin1String("font")] = o.fontFamily;
                j[QLatin1String("size")] = o.fontSize;
                if (o.bold) j[QLatin1String("bold")] = true;
                if (o.italic) j[QLatin1String("italic")] = true;
                if (o.underline) j[QLatin1String("underline")] = true;
                if (o.wrap) j[QLatin1String("wrap")] = true;
                if (o.grow) j[QLatin1String("grow")] = true;
                if (o.lines > 0) j[QLatin1String("lines")] = o.lines;
                j[QLatin1String("align")] = alignName(o.align);
            }
            if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Box)
                j[QLatin1String("width")] = o.penWidth;
            // Black is left out; an absent color reads back as ReportObject's own default colour.
            if (o.color != QColor(Qt::black))
                j[QLatin1String("color")] = o.color.name();
            // An invalid fill means none, and it is left out.
            if (o.kind == ObjectKind::Box && o.fill.isValid())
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
    // Indented output keeps one key per line, so LineMap's line numbers point somewhere useful
    // when the text is read back.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}
