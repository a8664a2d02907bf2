#include "platform/workbook/CellText.h"
#include "platform/workbook/Readers.h"
#include "platform/workbook/ZipView.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>

#include <expat.h>
#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wb::detail {

namespace {

// A .xlsx file is a zip of XML parts; this reads them from it, whole or as a stream.
class Package {
public:
    explicit Package(const QString& path) : path_(path), view_(path), zip_(view_.open()) {
        if (!zip_)
            throwDamaged(path, QStringLiteral("it is not a valid zip package"));
    }
    ~Package() { unzClose(zip_); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Makes the part the current one; false when the package has none of that name.
    bool has(const QString& name) {
        const ZipView::Part* part = view_.part(name.toLower());
        if (!part)
            return false;
        unz64_file_pos position = part->position;
        return unzGoToFilePos64(zip_, &position) == UNZ_OK;
    }

    // The size the part says it inflates to, at most `limit`; 0 when there is no such part.
    qint64 statedSize(const QString& name, qint64 limit) {
        unz_file_info64 info{};
        if (!has(name) || view_.part(name.toLower())->sizeless || unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return 0;
        return qint64(std::min<quint64>(info.uncompressed_size, quint64(limit)));
    }

    // Hands the part's bytes to `take` piece by piece, at most `limit` of them;
    // false when the package has no such part.
    template <typename Take>
    bool stream(const QString& name, qint64 limit, Take&& take) {
        if (!has(name))
            return false;
        const ZipView::Part& part = *view_.part(name.toLower());
        if (part.encrypted)
            throwEncrypted(path_);
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throwDamaged(path_, QStringLiteral("its part %1 cannot be opened").arg(name));
        if (part.sizeless)
            throwDamaged(path_, QStringLiteral("its part %1 is damaged: the package gives no size for it").arg(name));
        if (info.uncompressed_size > quint64(limit) || inflated_ + qint64(info.uncompressed_size) > MaxPackageBytes)
            tooLarge(name);
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            throwDamaged(path_, QStringLiteral("its part %1 cannot be opened").arg(name));
        struct Close {
            unzFile zip;
            ~Close() {
                if (zip)
                    unzCloseCurrentFile(zip);
            }
        } close{zip_};
        char buffer[65536];
        int n = 0;
        qint64 size = 0;
        // The stated size may lie: what actually comes out is counted too.
        while ((n = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
            size += n;
            if (size > limit || inflated_ + size > MaxPackageBytes)
                tooLarge(name);
            take(buffer, n);
        }
        close.zip = nullptr;
        const int closed = unzCloseCurrentFile(zip_);
        if (n < 0 || closed != UNZ_OK)
            throwDamaged(path_, QStringLiteral("its part %1 is damaged").arg(name));
        inflated_ += size;
        return true;
    }

    const QString& path() const { return path_; }

private:
    [[noreturn]] void tooLarge(const QString& name) {
        throwDamaged(path_, QStringLiteral("its part %1 is larger than a workbook this program reads").arg(name));
    }
    QString path_;
    ZipView view_;
    unzFile zip_;
    qint64 inflated_ = 0;
};

// Every part is read by expat as it inflates: no part is held whole, and no
// text is built that is not kept. Names come as their namespace and local name.
constexpr char NamespaceEnd = '|';

struct Name {
    std::string_view space;   // empty for no namespace
    std::string_view local;
};

Name nameOf(const char* expanded) {
    const char* end = std::strchr(expanded, NamespaceEnd);
    return end ? Name{std::string_view(expanded, size_t(end - expanded)), std::string_view(end + 1)}
               : Name{std::string_view(), std::string_view(expanded)};
}

// The elements of the workbook, its sheets, strings and styles: those of
// spreadsheetml (transitional or strict), or of no namespace from a writer
// that names none. Elements of other namespaces (extensions) are not its own.
bool isMain(const Name& name) {
    return name.space.empty() || name.space == "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
           || name.space == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(const Name& name, const char** attributes) = 0;
    virtual void end(const Name& name) = 0;
    virtual void text(const char* /*bytes*/, int /*size*/) {}
};

// An attribute by its local name, in whatever namespace.
const char* attribute(const char** attributes, std::string_view name) {
    for (; *attributes; attributes += 2)
        if (nameOf(attributes[0]).local == name)
            return attributes[1];
    return nullptr;
}

// Elements a part may nest before it counts as damaged; real parts nest
// about ten deep (a cell's rich text: worksheet, sheetData, row, c, is, r, t).
constexpr int MaxDepth = 32;

struct ParseContext {
    XmlHandler* handler;
    XML_Parser parser;
    std::exception_ptr error;
    int depth = 0;
};

// Runs a handler's step unless an earlier one failed; a failure stops the parse.
template <typename Work>
void guarded(void* data, Work&& work) {
    auto* c = static_cast<ParseContext*>(data);
    if (c->error)
        return;
    try {
        work(*c);
    } catch (...) {
        c->error = std::current_exception();
        XML_StopParser(c->parser, XML_FALSE);
    }
}

struct EntityDeclared {};
struct NestedTooDeeply {};

// Parses `part` into `handler`; false when the package has no such part or it is empty. An
// exception in a handler stops the parse and comes out of here.
bool parsePart(Package& package, const QString& part, qint64 limit, XmlHandler& handler) {
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(
        XML_ParserCreateNS(nullptr, NamespaceEnd), XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    ParseContext context{&handler, parser.get(), nullptr};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            guarded(data, [&](ParseContext& c) {
                // Refused at once, before deep nesting costs any time or memory.
                if (++c.depth > MaxDepth)
                    throw NestedTooDeeply();
                c.handler->start(nameOf(name), attributes);
            });
        },
        [](void* data, const XML_Char* name) {
            guarded(data, [&](ParseContext& c) {
                --c.depth;
                c.handler->end(nameOf(name));
            });
        });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* bytes, int size) {
        guarded(data, [&](ParseContext& c) { c.handler->text(bytes, size); });
    });
    // A workbook declares no entities; one that does is refused rather than expanded.
    XML_SetEntityDeclHandler(parser.get(), [](void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                              const XML_Char*, const XML_Char*, const XML_Char*) {
        guarded(data, [](ParseContext&) { throw EntityDeclared(); });
    });
    const auto check = [&](XML_Status status) {
        if (context.error) {
            try {
                std::rethrow_exception(context.error);
            } catch (const EntityDeclared&) {
                throwDamaged(package.path(), QStringLiteral("its part %1 declares entities").arg(part));
            } catch (const NestedTooDeeply&) {
                throwDamaged(package.path(), QStringLiteral("its part %1 nests elements too deeply").arg(part));
            }
        }
        if (status != XML_STATUS_OK)
            throwDamaged(package.path(), QStringLiteral("its part %1 is not well-formed XML (%2)")
                                             .arg(part, QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get())))));
    };
    // The parser reads a tag that has not come whole again from its start each
    // time it is fed: while it waits for one, as much again is gathered before
    // it is fed, so a long tag costs time in proportion to its length. A tag
    // longer than the largest part of a workbook's settings is no workbook's.
    std::string held;
    size_t wanted = 0;   // bytes to gather before the parser is fed again
    qint64 fed = 0;
    const auto feed = [&](const char* bytes, size_t n) {
        fed += qint64(n);
        check(XML_Parse(parser.get(), bytes, int(n), XML_FALSE));
        const XML_Index at = XML_GetCurrentByteIndex(parser.get());
        const qint64 waiting = at < 0 ? 0 : fed - qint64(at);
        if (waiting > MaxPartBytes)
            throwDamaged(package.path(), QStringLiteral("its part %1 holds a tag longer than a workbook writes").arg(part));
        wanted = size_t(waiting);
    };
    package.stream(part, limit, [&](const char* bytes, int n) {
        if (held.empty() && size_t(n) >= wanted)
            return feed(bytes, size_t(n));
        held.append(bytes, size_t(n));
        if (held.size() >= wanted) {
            feed(held.data(), held.size());
            held.clear();
        }
    });
    if (!held.empty())
        feed(held.data(), held.size());
    if (fed == 0)   // an empty part is as good as none
        return false;
    check(XML_Parse(parser.get(), nullptr, 0, XML_TRUE));
    return true;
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

class RelationshipsReader : public XmlHandler {
public:
    explicit RelationshipsReader(const QString& folder) : folder_(folder) {}
    void start(const Name& name, const char** attributes) override {
        if (name.local != "Relationship"
            || !(name.space.empty() || name.space == "http://schemas.openxmlformats.org/package/2006/relationships"))
            return;
        const auto value = [&](std::string_view key) { return QString::fromUtf8(attribute(attributes, key)); };
        if (value("TargetMode") == QLatin1String("External"))
            return;
        const QString type = value("Type");
        result.insert(value("Id"), {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1), resolveTarget(folder_, value("Target"))});
    }
    void end(const Name&) override {}
    QHash<QString, Relationship> result;

private:
    const QString& folder_;
};

QHash<QString, Relationship> readRelationships(Package& package, const QString& sourcePart) {
    const QString folder = folderOf(sourcePart);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
                             + sourcePart.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
    RelationshipsReader reader(folder);
    parsePart(package, relsPart, MaxPartBytes, reader);
    return std::move(reader.result);
}

QString partOfType(const QHash<QString, Relationship>& rels, const QString& type, const QString& fallback) {
    for (const Relationship& r : rels)
        if (r.type == type)
            return r.target;
    return fallback;
}

// A cell keeps at most MaxCellChars characters; of its XML text no more is
// gathered than can make them: a character takes at most seven bytes (an
// "_xHHHH_" escape), and a few more let a cut escape or character fall past them.
constexpr size_t MaxCellXmlBytes = 7 * size_t(MaxCellChars) + 16;

void appendBounded(std::string& text, const char* bytes, int size) {
    if (text.size() < MaxCellXmlBytes)
        text.append(bytes, std::min(size_t(size), MaxCellXmlBytes - text.size()));
}

// "_xHHHH_" escapes undone in UTF-8 text.
void unescape(std::string& text) {
    if (text.find("_x") == std::string::npos)
        return;
    const QByteArray plain = cell::unescapeText(QString::fromUtf8(text.data(), qsizetype(text.size()))).toUtf8();
    text.assign(plain.constData(), size_t(plain.size()));
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool parseInt(std::string_view text, int& value) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The text of a string item (<si> or <is>): its <t> runs, without phonetic
// guides. Told the elements inside the item, one at a time.
class StringItem {
public:
    void clear() {
        depth_ = phonetic_ = inText_ = 0;
        text_.clear();
    }
    void start(const Name& name) {
        ++depth_;
        if (!isMain(name))
            return;
        if (name.local == "rPh")
            ++phonetic_;
        else if (name.local == "t")
            ++inText_;
    }
    // False when this is the end of the item itself.
    bool end(const Name& name) {
        if (depth_ == 0)
            return false;
        --depth_;
        if (!isMain(name))
            return true;
        if (name.local == "rPh")
            --phonetic_;
        else if (name.local == "t")
            --inText_;
        return true;
    }
    void text(const char* bytes, int size) {
        if (inText_ > 0 && phonetic_ == 0)
            appendBounded(text_, bytes, size);
    }
    QByteArrayView take() {
        unescape(text_);
        return QByteArrayView(text_.data(), qsizetype(text_.size()));
    }

private:
    int depth_ = 0, phonetic_ = 0, inText_ = 0;
    std::string text_;
};

// The shared strings go straight into the sheet's store; cells name them by index.
class SharedStringsReader : public XmlHandler {
public:
    SharedStringsReader(Sheet& sheet, QList<Sheet::Text>& strings) : sheet_(sheet), strings_(strings) {}
    void start(const Name& name, const char**) override {
        if (inItem_)
            item_.start(name);
        else if (name.local == "si" && isMain(name)) {
            inItem_ = true;
            item_.clear();
        }
    }
    void end(const Name& name) override {
        if (inItem_ && !item_.end(name)) {
            strings_.append(sheet_.addText(item_.take()));
            inItem_ = false;
        }
    }
    void text(const char* bytes, int size) override {
        if (inItem_)
            item_.text(bytes, size);
    }

private:
    Sheet& sheet_;
    QList<Sheet::Text>& strings_;
    StringItem item_;
    bool inItem_ = false;
};

using cell::Shows;

// For each cell style (index of <xf> in <cellXfs>), what its number format
// makes of a number: the workbook's own <numFmt> of that id, else the built-in format.
// Each number format is told once, however many styles name it.
class StylesReader : public XmlHandler {
public:
    void start(const Name& name, const char** attributes) override {
        if (!isMain(name))
            return;
        if (name.local == "numFmt") {
            int id = 0;
            const char* idText = attribute(attributes, "numFmtId");
            if (!idText || !parseInt(idText, id))
                return;
            // A number format without its code names the built-in one of its id.
            const char* code = attribute(attributes, "formatCode");
            const QString text = code ? QString::fromUtf8(code, qsizetype(std::min(std::strlen(code), size_t(MaxFormatCode)))) : QString();
            formats_.insert(id, cell::formatOf(id, code ? std::optional<QStringView>(text) : std::nullopt));
        } else if (name.local == "cellXfs") {
            inCellXfs_ = true;
        } else if (inCellXfs_ && name.local == "xf") {
            int id = 0;
            const char* idText = attribute(attributes, "numFmtId");
            if (idText)
                parseInt(idText, id);
            const auto known = formats_.constFind(id);
            styleFormats.append(known != formats_.cend() ? *known : cell::formatOf(id, std::nullopt));
        }
    }
    void end(const Name& name) override {
        if (name.local == "cellXfs" && isMain(name))
            inCellXfs_ = false;
    }
    QList<cell::NumberFormat> styleFormats;

private:
    QHash<int, cell::NumberFormat> formats_;
    bool inCellXfs_ = false;
};

// "AB12" → column 28, row 12; false when it is no cell reference.
bool parseReference(std::string_view ref, int& row, int& column) {
    // Counting stops past the largest sheet, so no length of reference overflows.
    size_t i = 0;
    int col = 0, r = 0;
    for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')); ++i) {
        col = col * 26 + ((ref[i] & ~0x20) - 'A' + 1);
        if (col > MaxColumns)
            return false;
    }
    const size_t letters = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i) {
        r = r * 10 + (ref[i] - '0');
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
    QList<Sheet::Text> sharedStrings;
    QList<cell::NumberFormat> styleFormats;
    bool epoch1904 = false;
    // The workbook asks to be calculated when it opens: its writer left the
    // formulas' results at a placeholder (0, or nothing).
    bool calcOnLoad = false;
};

// A whole number as a general cell shows it already: up to 15 digits, no leading zero.
bool plainWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 15 || text.front() == '0')
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class WorksheetReader : public XmlHandler {
public:
    WorksheetReader(Sheet& sheet, const Styles& styles, const QString& path, const QString& sheetName)
        : sheet_(sheet), styles_(styles), path_(path), sheetName_(sheetName) {}

    void start(const Name& name, const char** attributes) override {
        if (inInline_) {
            item_.start(name);
        } else if (!isMain(name)) {
            return;
        } else if (inCell_) {
            if (name.local == "f")
                hasFormula_ = true;
            if (name.local == "v") {
                inValue_ = hasValue_ = true;
                value_.clear();
            } else if (name.local == "is") {
                inInline_ = hasInline_ = true;
                item_.clear();
            }
        } else if (name.local == "row") {
            const char* r = attribute(attributes, "r");
            if (!r)
                ++row_;
            else if (!parseInt(r, row_))
                row_ = 0;
            if (row_ < 1 || row_ > MaxRows)
                throwDamaged(path_, QStringLiteral("a row has the bad number \"%1\"").arg(QString::fromUtf8(r ? r : "")));
            column_ = 0;
        } else if (name.local == "c") {
            startCell(attributes);
        }
    }
    void end(const Name& name) override {
        if (inInline_) {
            if (!item_.end(name))
                inInline_ = false;
        } else if (inCell_ && isMain(name)) {
            if (name.local == "v")
                inValue_ = false;
            else if (name.local == "c")
                finishCell();
        }
    }
    void text(const char* bytes, int size) override {
        if (inInline_)
            item_.text(bytes, size);
        else if (inValue_)
            appendBounded(value_, bytes, size);
    }

private:
    enum class Type { Number, Shared, Boolean, Date, Text, Error };

    void startCell(const char** attributes) {
        const char *t = nullptr, *s = nullptr, *ref = nullptr;
        for (; *attributes; attributes += 2) {
            const std::string_view name = attributes[0];   // the cell's own attributes have no namespace
            if (name == "t")
                t = attributes[1];
            else if (name == "s")
                s = attributes[1];
            else if (name == "r")
                ref = attributes[1];
        }
        const std::string_view type = t ? t : "";
        type_ = type == "s" ? Type::Shared : type == "b" ? Type::Boolean : type == "d" ? Type::Date
              : type == "str" ? Type::Text : type == "e" ? Type::Error : Type::Number;
        style_ = -1;
        if (s && !parseInt(s, style_))
            style_ = 0;
        int r = row_, c = column_ + 1;
        if (ref && *ref && !parseReference(ref, r, c))
            throwDamaged(path_, QStringLiteral("a cell has the bad reference \"%1\"").arg(QString::fromUtf8(ref)));
        if (c > MaxColumns)
            throwDamaged(path_, QStringLiteral("a row has more cells than a sheet can hold"));
        row_ = r;
        column_ = c;
        inCell_ = true;
        hasInline_ = inValue_ = hasValue_ = hasFormula_ = false;
        value_.clear();
    }

    void put(const QString& text) { sheet_.setCell(row_, column_, text); }
    void put(std::string_view utf8) { sheet_.setCell(row_, column_, sheet_.addText(QByteArrayView(utf8.data(), qsizetype(utf8.size())))); }

    void finishCell() {
        inCell_ = inValue_ = false;
        if (hasInline_) {
            sheet_.setCell(row_, column_, sheet_.addText(item_.take()));
            return;
        }
        const std::string_view value = trimmed(value_);
        if (hasFormula_ && notCalculated(value)) {
            sheet_.setUncalculated(row_, column_);
            return;
        }
        switch (type_) {
        case Type::Shared: {
            int index = -1;
            if (parseInt(value, index) && index >= 0 && index < styles_.sharedStrings.size())
                sheet_.setCell(row_, column_, styles_.sharedStrings[index]);
            else if (hasValue_)   // read as a blank, the cell's text would be lost
                throwDamaged(path_, QStringLiteral("its sheet \"%1\", cell %2, names a shared string that is not there "
                                                   "(\"%3\"; the workbook holds %4)")
                                        .arg(sheetName_, cellReference(row_, column_),
                                             QString::fromUtf8(value.data(), qsizetype(std::min<size_t>(value.size(), 40))))
                                        .arg(styles_.sharedStrings.size()));
            return;
        }
        case Type::Boolean:
            // A boolean cell without a value is empty, as in the legacy format.
            if (!value.empty())
                put(cell::booleanText(value == "1" || value == "true"));
            return;
        case Type::Date: put(cell::isoDateText(QString::fromUtf8(value.data(), qsizetype(value.size())))); return;
        case Type::Text: unescape(value_); put(value_); return;
        case Type::Error:
            // Placed with its mark, so that no error cell looks the others up.
            unescape(value_);
            sheet_.setError(row_, column_, sheet_.addText(QByteArrayView(value_.data(), qsizetype(value_.size()))));
            return;
        case Type::Number: break;
        }
        static const cell::NumberFormat General;
        const cell::NumberFormat& format = style_ >= 0 && style_ < styles_.styleFormats.size() ? styles_.styleFormats[style_] : General;
        if (format.shows == Shows::Number && !format.wholeDigits && plainWholeNumber(value)) {
            put(value);
            return;
        }
        bool ok = false;
        const double number = QByteArray::fromRawData(value.data(), qsizetype(value.size())).toDouble(&ok);
        if (!ok) {
            put(value_);
        } else if (format.shows != Shows::Number || format.wholeDigits) {
            sheet_.setShownNumber(row_, column_, number, format, styles_.epoch1904);
        } else {
            char text[cell::MaxNumberChars];
            put(std::string_view(text, size_t(cell::numberChars(number, text))));
        }
    }

    // A formula's result that its writer did not calculate: none, an empty
    // one of a kind that has no empty value, or the 0 that generators put
    // in a workbook they ask to be calculated when it opens (a number, or a
    // text: an empty text then stands for no result either).
    bool notCalculated(std::string_view value) const {
        if (!hasValue_)
            return true;
        if (type_ == Type::Text)
            return value.empty() && styles_.calcOnLoad;
        return value.empty() || (styles_.calcOnLoad && type_ == Type::Number && value == "0");
    }

    Sheet& sheet_;
    const Styles& styles_;
    const QString& path_;
    const QString& sheetName_;
    int row_ = 0, column_ = 0, style_ = -1;
    Type type_ = Type::Number;
    bool inCell_ = false, inValue_ = false, inInline_ = false, hasInline_ = false;
    bool hasFormula_ = false;   // the cell has an <f>
    bool hasValue_ = false;   // the cell has a <v>, however empty
    std::string value_;
    StringItem item_;
};

// The workbook's date system, its sheets' relationship ids and the active one.
class WorkbookPartReader : public XmlHandler {
public:
    void start(const Name& name, const char** attributes) override {
        if (!seenRoot_) {
            seenRoot_ = true;
            preRelease = name.local == "workbook" && !isMain(name);
        }
        // Extensions (x15:workbookPr ...) carry settings of their own, never the date system.
        if (!isMain(name))
            return;
        if (name.local == "workbookPr") {
            const std::string_view v = attribute(attributes, "date1904") ? attribute(attributes, "date1904") : "";
            epoch1904 = v == "1" || v == "true";
        } else if (name.local == "calcPr") {
            const char* full = attribute(attributes, "fullCalcOnLoad");
            calcOnLoad = full && (std::string_view(full) == "1" || std::string_view(full) == "true");
        } else if (name.local == "workbookView") {
            if (const char* tab = attribute(attributes, "activeTab"); tab && !parseInt(tab, activeTab))
                activeTab = 0;
        } else if (name.local == "sheet") {
            sheetIds.append(QString::fromUtf8(relationshipId(attributes)));
            const char* sheetName = attribute(attributes, "name");
            sheetNames.append(sheetName ? QString::fromUtf8(sheetName) : QString());
        }
    }
    void end(const Name&) override {}

    bool epoch1904 = false;
    bool calcOnLoad = false;
    int activeTab = 0;
    QStringList sheetIds;
    QStringList sheetNames;   // as their tabs show them, beside their ids
    // A workbook of another namespace than spreadsheetml's: the pre-releases
    // of Excel 2007 wrote their drafts' namespaces.
    bool preRelease = false;

private:
    bool seenRoot_ = false;
    // The sheet's r:id, of the relationships namespace (transitional or strict).
    static const char* relationshipId(const char** attributes) {
        const char* fallback = nullptr;
        for (; *attributes; attributes += 2) {
            const Name n = nameOf(attributes[0]);
            if (n.local != "id")
                continue;
            if (n.space == "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
                || n.space == "http://purl.oclc.org/ooxml/officeDocument/relationships")
                return attributes[1];
            fallback = attributes[1];
        }
        return fallback;
    }
};

}

namespace {

// The kind of a zip package that holds no Excel workbook, told by its parts,
// with what to save it as; nothing when it has none of those.
void refuseOtherPackage(Package& package, const QString& documentPart) {
    const QString& path = package.path();
    QByteArray mimetype;
    package.stream(QStringLiteral("mimetype"), 256, [&](const char* bytes, int n) { mimetype.append(bytes, n); });
    mimetype = mimetype.trimmed();
    if (mimetype.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
        throwOtherKind(path, QStringLiteral("an OpenDocument spreadsheet (.ods), as LibreOffice saves one"),
                       QStringLiteral("open it in LibreOffice, save it with File, Save As as \"Excel 2007-365 (.xlsx)\" "
                                      "and import that file"));
    if (mimetype.startsWith("application/vnd.oasis.opendocument."))
        throwOtherKind(path, QStringLiteral("an OpenDocument file that is no spreadsheet"),
                       QStringLiteral("copy its table into a spreadsheet program, save it as an Excel workbook (.xlsx) "
                                      "and import that file"));
    const QString document = documentPart.toLower();
    if (document.endsWith(QLatin1String(".bin")))
        throwOtherKind(path, QStringLiteral("an Excel binary workbook (.xlsb)"),
                       QStringLiteral("open it in Excel, save it as an Excel workbook (.xlsx) and import that file"));
    if (document.startsWith(QLatin1String("word/")) || document.startsWith(QLatin1String("ppt/")))
        throwOtherKind(path, QStringLiteral("a Word or PowerPoint document"),
                       QStringLiteral("copy its table into a spreadsheet program, save it as an Excel workbook (.xlsx) "
                                      "and import that file"));
    if (package.has(QStringLiteral("Index/Document.iwa")))
        throwOtherKind(path, QStringLiteral("a Numbers spreadsheet"),
                       QStringLiteral("export it from Numbers to Excel (.xlsx) and import that file"));
}

}

NamedSheet readXlsx(const QString& path, const std::function<bool(const Sheet&)>& wanted) {
    Package package(path);
    const auto rootRels = readRelationships(package, QString());
    const QString workbookPart = partOfType(rootRels, QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
    refuseOtherPackage(package, workbookPart);
    if (!package.has(workbookPart) && !package.has(QStringLiteral("[Content_Types].xml")))
        throwOtherKind(path, QStringLiteral("a zip archive"),
                       QStringLiteral("take the workbook out of it and import that file, saved as an Excel workbook (.xlsx)"));
    if (!package.has(workbookPart))
        throwDamaged(path, QStringLiteral("it holds no workbook"));
    const auto rels = readRelationships(package, workbookPart);

    WorkbookPartReader workbook;
    parsePart(package, workbookPart, MaxPartBytes, workbook);
    if (workbook.sheetIds.isEmpty() && workbook.preRelease)
        throwDamaged(path, QStringLiteral("it was saved by a pre-release of Excel 2007, in a format this program does not "
                                          "read; save it again as .xlsx and it can be read"));
    if (workbook.sheetIds.isEmpty())
        throwDamaged(path, QStringLiteral("it has no sheet"));
    // The tabs in the order they are tried: the active one first. A chart's
    // or a dialog's sheet holds no cells, so the first worksheet stands for one.
    const auto isWorksheet = [&](qsizetype tab) {
        const QString type = rels.value(workbook.sheetIds[tab]).type;
        return type != QLatin1String("chartsheet") && type != QLatin1String("dialogsheet");
    };
    QList<qsizetype> tabs;
    for (qsizetype tab = 0; tab < workbook.sheetIds.size(); ++tab)
        if (isWorksheet(tab))
            tabs << tab;
    const qsizetype activeTab =
        workbook.activeTab < 0 || workbook.activeTab >= workbook.sheetIds.size() ? 0 : workbook.activeTab;
    if (tabs.removeOne(activeTab) || tabs.isEmpty())
        tabs.prepend(activeTab);

    Styles styles;
    styles.epoch1904 = workbook.epoch1904;
    styles.calcOnLoad = workbook.calcOnLoad;
    const QString folder = folderOf(workbookPart);
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    const QString stringsPart = partOfType(rels, QStringLiteral("sharedStrings"), prefix + QStringLiteral("sharedStrings.xml"));
    StylesReader styleFormats;
    parsePart(package, partOfType(rels, QStringLiteral("styles"), prefix + QStringLiteral("styles.xml")), MaxPartBytes, styleFormats);
    styles.styleFormats = std::move(styleFormats.styleFormats);

    const auto readTab = [&](qsizetype tab) {
        const QString sheetPart = rels.value(workbook.sheetIds[tab]).target;
        if (sheetPart.isEmpty())
            throwDamaged(path, QStringLiteral("its active sheet is missing"));
        NamedSheet named{workbook.sheetNames.value(tab), Sheet()};
        Sheet& sheet = named.sheet;
        // A stored cell takes at least 16 bytes of its sheet's XML; the texts come
        // from the shared strings and the sheet. Each sheet keeps its own copy of
        // the shared strings its cells point into.
        // A sheet that holds its texts itself (inline strings, as a writer
        // that streams its rows writes them) may take what its shared strings would.
        const qint64 sheetLimit = package.has(stringsPart) ? MaxSheetPartBytes : MaxSheetPartBytes + MaxSharedStringsBytes;
        const qint64 sheetSize = package.statedSize(sheetPart, sheetLimit);
        const qint64 stringsSize = package.statedSize(stringsPart, MaxSharedStringsBytes);
        sheet.reserve(sheetSize / 16, stringsSize + sheetSize / 4);
        styles.sharedStrings.clear();
        styles.sharedStrings.reserve(stringsSize / 16);
        SharedStringsReader strings(sheet, styles.sharedStrings);
        parsePart(package, stringsPart, MaxSharedStringsBytes, strings);
        WorksheetReader worksheet(sheet, styles, path, named.name);
        if (!parsePart(package, sheetPart, sheetLimit, worksheet))
            throwDamaged(path, QStringLiteral("its sheet %1 is missing").arg(sheetPart));
        return named;
    };
    NamedSheet active = readTab(tabs.first());
    if (!wanted || wanted(active.sheet))
        return active;
    for (qsizetype i = 1; i < tabs.size(); ++i) {
        NamedSheet other = readTab(tabs[i]);
        if (wanted(other.sheet))
            return other;
    }
    return active;
}

Sheet readXlsx(const QString& path) { return readXlsx(path, {}).sheet; }

}
