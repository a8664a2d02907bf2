#pragma once

// The bare reading of a .xlsx package that the benches measure our workbook
// reader against: minizip and expat used directly, as a competent engineer
// writes it. `readRows` hands over the active sheet's rows (shared strings
// resolved, numbers as their stored text); `everyPart` runs every part
// through expat with no handlers, the floor of any reading of the file.
#include <QFile>
#include <QString>

#include <expat.h>
#include <unzip.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bare {

// Every part of the package through expat with no handlers; returns the bytes inflated.
inline qint64 everyPart(const QString& path) {
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    qint64 total = 0;
    char buffer[65536];
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        unzOpenCurrentFile(zip);
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
            XML_Parse(parser, buffer, n, XML_FALSE);
            total += n;
        }
        XML_Parse(parser, nullptr, 0, XML_TRUE);
        unzCloseCurrentFile(zip);
        XML_ParserFree(parser);
    }
    unzClose(zip);
    return total;
}

namespace detail {

// An element's name without its namespace prefix.
inline const char* local(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

inline const char* attribute(const char** attributes, const char* name) {
    for (int i = 0; attributes[i]; i += 2)
        if (std::strcmp(local(attributes[i]), name) == 0)
            return attributes[i + 1];
    return nullptr;
}

// Streams one part of the open package through a parser set up by the caller;
// false when the part is missing.
inline bool parsePart(unzFile zip, const char* name, XML_Parser parser) {
    if (unzLocateFile(zip, name, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    char buffer[65536];
    int n = 0;
    bool ok = true;
    while (ok && (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        ok = XML_Parse(parser, buffer, n, XML_FALSE) == XML_STATUS_OK;
    ok = ok && n == 0 && XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    unzCloseCurrentFile(zip);
    return ok;
}

template <typename State>
inline bool parsePart(unzFile zip, const char* name, State& state, XML_StartElementHandler start,
                      XML_EndElementHandler end = nullptr, XML_CharacterDataHandler text = nullptr) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, start, end);
    if (text)
        XML_SetCharacterDataHandler(parser, text);
    const bool ok = parsePart(zip, name, parser);
    XML_ParserFree(parser);
    return ok;
}

// The sheets of the workbook part in their order, and the one active when it opens.
struct Workbook {
    std::vector<std::string> ids;
    int activeTab = 0;
    static void start(void* self, const char* name, const char** attributes) {
        auto* w = static_cast<Workbook*>(self);
        const char* element = local(name);
        if (std::strcmp(element, "sheet") == 0) {
            const char* id = attribute(attributes, "id");
            w->ids.emplace_back(id ? id : "");
        } else if (std::strcmp(element, "workbookView") == 0) {
            if (const char* tab = attribute(attributes, "activeTab"))
                w->activeTab = std::atoi(tab);
        }
    }
};

// The target of one relationship of the workbook part.
struct Relationship {
    std::string id, target;
    static void start(void* self, const char* name, const char** attributes) {
        auto* r = static_cast<Relationship*>(self);
        if (std::strcmp(local(name), "Relationship") != 0)
            return;
        const char* id = attribute(attributes, "Id");
        const char* target = attribute(attributes, "Target");
        if (id && target && r->id == id)
            r->target = target;
    }
};

// The shared strings, each the text of its runs (phonetic runs left out).
struct SharedStrings {
    std::vector<QString> strings;
    std::string text;
    int depthInPhonetic = 0;
    bool inText = false;
    static void start(void* self, const char* name, const char**) {
        auto* s = static_cast<SharedStrings*>(self);
        const char* element = local(name);
        if (std::strcmp(element, "si") == 0)
            s->text.clear();
        else if (std::strcmp(element, "rPh") == 0)
            ++s->depthInPhonetic;
        else if (std::strcmp(element, "t") == 0)
            s->inText = s->depthInPhonetic == 0;
    }
    static void end(void* self, const char* name) {
        auto* s = static_cast<SharedStrings*>(self);
        const char* element = local(name);
        if (std::strcmp(element, "si") == 0)
            s->strings.push_back(QString::fromUtf8(s->text.data(), qsizetype(s->text.size())));
        else if (std::strcmp(element, "rPh") == 0)
            --s->depthInPhonetic;
        else if (std::strcmp(element, "t") == 0)
            s->inText = false;
    }
    static void characters(void* self, const char* data, int length) {
        auto* s = static_cast<SharedStrings*>(self);
        if (s->inText)
            s->text.append(data, size_t(length));
    }
};

// The sheet's cells, one row at a time.
struct Rows {
    const std::vector<QString>* shared = nullptr;
    const std::function<void(int row, const std::vector<QString>& cells)>* onRow = nullptr;
    std::vector<QString> cells;
    std::string value;
    int row = 0, column = 0;
    char type = 'n';   // 's' shared string, 'i' inline string, else the stored text as it is
    bool inValue = false;
    static void start(void* self, const char* name, const char** attributes) {
        auto* s = static_cast<Rows*>(self);
        const char* element = local(name);
        if (std::strcmp(element, "c") == 0) {
            s->value.clear();
            s->type = 'n';
            if (const char* t = attribute(attributes, "t"))
                s->type = std::strcmp(t, "s") == 0 ? 's' : std::strcmp(t, "inlineStr") == 0 ? 'i' : 'n';
            ++s->column;
            if (const char* reference = attribute(attributes, "r")) {
                int column = 0;
                for (const char* p = reference; *p >= 'A' && *p <= 'Z'; ++p)
                    column = column * 26 + (*p - 'A' + 1);
                if (column > 0)
                    s->column = column;
            }
        } else if (std::strcmp(element, "v") == 0 || std::strcmp(element, "t") == 0) {
            s->inValue = true;
        } else if (std::strcmp(element, "row") == 0) {
            ++s->row;
            if (const char* r = attribute(attributes, "r"))
                s->row = std::atoi(r);
            s->column = 0;
            s->cells.clear();
        }
    }
    static void end(void* self, const char* name) {
        auto* s = static_cast<Rows*>(self);
        const char* element = local(name);
        if (std::strcmp(element, "v") == 0 || std::strcmp(element, "t") == 0) {
            s->inValue = false;
        } else if (std::strcmp(element, "c") == 0) {
            if (s->column > int(s->cells.size()))
                s->cells.resize(size_t(s->column));
            QString& cell = s->cells[size_t(s->column - 1)];
            if (s->type == 's') {
                const size_t index = size_t(std::strtoull(s->value.c_str(), nullptr, 10));
                cell = index < s->shared->size() ? (*s->shared)[index] : QString();
            } else {
                cell = QString::fromUtf8(s->value.data(), qsizetype(s->value.size()));
            }
        } else if (std::strcmp(element, "row") == 0) {
            (*s->onRow)(s->row, s->cells);
        }
    }
    static void characters(void* self, const char* data, int length) {
        auto* s = static_cast<Rows*>(self);
        if (s->inValue)
            s->value.append(data, size_t(length));
    }
};

}

// The rows of the sheet active when the workbook opens, in order: `cells[c]`
// holds column c + 1's text (empty where the row has no such cell). Returns
// false when the file is not a package with that sheet.
inline bool readRows(const QString& path, const std::function<void(int row, const std::vector<QString>& cells)>& onRow) {
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return false;
    detail::Workbook workbook;
    detail::Relationship sheet;
    detail::SharedStrings shared;
    bool ok = detail::parsePart(zip, "xl/workbook.xml", workbook, &detail::Workbook::start);
    if (ok && !workbook.ids.empty()) {
        sheet.id = workbook.ids[size_t(workbook.activeTab) < workbook.ids.size() ? size_t(workbook.activeTab) : 0];
        ok = detail::parsePart(zip, "xl/_rels/workbook.xml.rels", sheet, &detail::Relationship::start);
    }
    ok = ok && !sheet.target.empty();
    // A sheet of numbers alone has no shared strings part.
    if (ok)
        detail::parsePart(zip, "xl/sharedStrings.xml", shared, &detail::SharedStrings::start, &detail::SharedStrings::end,
                          &detail::SharedStrings::characters);
    if (ok) {
        const std::string part = sheet.target.front() == '/' ? sheet.target.substr(1) : "xl/" + sheet.target;
        detail::Rows rows;
        rows.shared = &shared.strings;
        rows.onRow = &onRow;
        ok = detail::parsePart(zip, part.c_str(), rows, &detail::Rows::start, &detail::Rows::end, &detail::Rows::characters);
    }
    unzClose(zip);
    return ok;
}

// Column `column`'s text in a row `readRows` handed over; a missing or
// empty cell is empty text, never Null, as an import stores it.
inline QString cellText(const std::vector<QString>& cells, int column) {
    return size_t(column) <= cells.size() && !cells[size_t(column - 1)].isNull() ? cells[size_t(column - 1)]
                                                                              : QStringLiteral("");
}

// Whether columns 1..last of a row are all empty: such a row is skipped.
inline bool rowIsEmpty(const std::vector<QString>& cells, int last) {
    for (int column = 1; column <= last; ++column)
        if (!cellText(cells, column).isEmpty())
            return false;
    return true;
}

}
