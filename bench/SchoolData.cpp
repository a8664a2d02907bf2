/*
 * Builds a made-up school library from seeded generators and loads it into the SQLite tables or
 * writes it out as spreadsheets. `copies`, `groups` and `members` produce in-memory rows from
 * fixed seeds, so each call with the same arguments gives the same data. `fill` inserts sessions,
 * groups, cards, issue and receipt vouchers, and books inside one transaction. It finds each
 * book's status from the issues that are still open. `makeSchool` either fills fresh databases in
 * place or builds a school once in a kept folder named after its shape and then copies that
 * folder. The workbook writers and `sameCells` reuse the same copy and member streams for import
 * and export checks.
 */
#include "SchoolData.h"

#include "BenchSupport.h"
#include "members/CardWorkbook.h"
#include "platform/system/AppError.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "registers/BookWorkbook.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>

namespace bench::school {

namespace {

// The same numbers for the same key, on every run: splitmix64.
struct Dice {
    quint64 state;
    // The seed is scrambled before the first draw, so each caller's seed gives its own stream:
    // copies use 1, members 2, vouchers 3 and authors 77.
    explicit Dice(quint64 seed) : state(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E5ULL) {}
    quint64 next() {
        quint64 z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Returns a value from 0 to n-1 by taking the remainder, so n must be at least 1. Callers that
    // could pass zero wrap n in std::max(1, ...).
    int below(int n) { return int(next() % quint64(n)); }
    // Both ends are included: between(1, 21) is 1 + below(21), which gives 1 to 21.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Picks one word from a fixed array with equal chance. The array's size is known at compile
    // time, so no count is passed.
    template <std::size_t N>
    const char* pick(const std::array<const char*, N>& words) { return words[std::size_t(below(int(N)))]; }
};

// First words of titles by their first letter, with each letter's share of
// the titles in percent (a school's shelves: many "The ...", few "U ...").
struct Start {
    // This weight is this letter's share of the total used by `title`. The shares in `Starts` add
    // up to 100, but `title` sums them itself, so changing a share keeps the draw valid.
    int percent;
    // Words for one starting letter, drawn with equal chance once the letter is chosen.
    std::initializer_list<const char*> words;
};
const Start Starts[] = {
    {13, {"The", "Tales", "Treasure", "Twenty", "Tiger", "Three", "Time", "Travels", "Thinking", "Tenali"}},
    {11, {"My", "Mathematics", "Magic", "Mystery", "Modern", "Moonlight", "Mountain", "Malgudi", "Music", "Mapping"}},
    {10, {"A", "An", "Adventures", "Algebra", "Ancient", "Around", "Atlas", "Amazing", "Animal", "Akbar"}},
    {9, {"Science", "Stories", "Secret", "Small", "Selected", "Songs", "Story", "Swami", "Social", "Stars"}},
    {7, {"History", "Hidden", "Happy", "Heroes", "House", "Himalayan", "How", "Hindi", "Harvest", "Holiday"}},
    {4, {"Birds", "Basic", "Brave", "Beyond", "Book", "Bright"}},
    {6, {"Chemistry", "Collected", "Children's", "Complete", "City", "Computer", "Clever"}},
    {4, {"Dreams", "Discovering", "Dark", "Daily", "Desert", "Dictionary"}},
    {4, {"English", "Essential", "Environmental", "Early", "Echoes", "Elements"}},
    {4, {"Famous", "Folk", "First", "Forest", "Friends", "Fundamentals"}},
    {4, {"Geography", "Great", "Golden", "Garden", "Grammar", "Ghost"}},
    {4, {"Life", "Lost", "Little", "Legends", "Letters", "Learning"}},
    {4, {"Physics", "Poems", "Practical", "Panchatantra", "People", "Princess"}},
    {3, {"River", "Rain", "Return", "Rivers", "Road", "Rhymes"}},
    {3, {"World", "When", "Wings", "Water", "Wonders", "Wild"}},
    {2, {"India", "Indian", "In", "Introduction", "Island"}},
    {2, {"King", "Kingdom", "Kite", "Kabir"}},
    {2, {"New", "Night", "Notes", "Nature"}},
    {1, {"Our", "On", "Old", "Ocean"}},
    {1, {"Journey", "Jungle", "Jataka"}},
    // Titles in the school's second language.
    {2, {"कहानियाँ", "विज्ञान", "हिंदी", "पंचतंत्र", "बाल"}},
};

constexpr std::array Nouns{"Monsoon", "Village", "Elephant", "Garden", "Teacher", "Festival", "Ocean", "Machine",
                           "Kingdom", "River", "Forest", "Moon", "Island", "Desert", "Market", "School",
                           "Peacock", "Mango", "Bridge", "Lantern", "Railway", "Temple", "Harbour", "Comet"};
// Three empty tails mean about 3 titles in 22 end with their noun.
constexpr std::array Tails{"", "", "", " and Other Stories", " of India", " for Class 6", " for Class 8",
                           " for Class 10", " in the Hills", " for Young Readers", " Part II", " Made Easy",
                           " at the Fair", " and the Tiger", " of the Night", " (Revised Edition)", " [Abridged]",
                           " Volume 2", " Workbook", " Revisited", ": A Reader", " and Friends"};
// Used for both pupils' first names and their fathers' names in `members`.
constexpr std::array FirstNames{"Priya", "Rahul", "Anita", "Vikram", "Sunita", "Arjun", "Meera", "Rohan", "Kavita",
                                "Sanjay", "Neha", "Amit", "Pooja", "Rajesh", "Deepa", "Suresh", "Lakshmi", "Harpreet",
                                "Gurpreet", "Manoj", "Ritu", "Aarav", "Ishita", "Kabir", "Zoya", "Farhan", "Anthony",
                                "Maria", "John", "Ruskin", "Sudha", "Tara", "Nikhil", "Divya", "Imran", "Swati"};
constexpr std::array Surnames{"Sharma", "Verma", "Patil", "Deshmukh", "Iyer", "Nair", "Singh", "Kaur", "Gupta",
                              "Joshi", "Kulkarni", "Reddy", "Menon", "D'Souza", "Fernandes", "Khan", "Mehta", "Bose",
                              "Chatterjee", "Pillai", "Rao", "Agarwal", "Malhotra", "Sethi", "Gill", "O'Brien",
                              "Pinto", "Mishra", "Pandey", "Shetty", "Banerjee", "Dutta", "Saxena", "Tiwari"};
constexpr std::array Subjects{"English Literature", "Hindi Literature", "Mathematics", "Physics", "Chemistry",
                              "Biology", "History", "Geography", "Civics", "Economics", "Computer Science",
                              "General Knowledge", "Fiction", "Poetry", "Biography", "Environmental Studies",
                              "Art and Craft", "Music", "Sanskrit", "Marathi", "Punjabi", "Reference", "Sports",
                              "Moral Science", "Accountancy"};
constexpr std::array Publishers{"Lotus Press", "Sahyadri Books", "Ganga Publishing House", "Blue Pine Books",
                                "Vidya Prakashan", "Riverbank Press", "Kestrel Educational", "Saraswati Book Depot",
                                "Sunrise Publishers", "Himalaya Book House", "Orient Lane", "Banyan Tree Books",
                                "Navbharat Sahitya", "Pearl Readers", "Deccan Educational", "Indus Valley Press",
                                "Shivalik Prakashan", "Monsoon Books", "Little Lamp Press", "Arya Book Centre"};
constexpr std::array Topics{"Stories", "Textbook", "Reference", "Poems", "Plays", "Science", "Nature", "Travel",
                            "Adventure", "Exam Guide", "Atlas", "Dictionary", "Biography", "Activity"};
constexpr std::array Streams{"General", "Science", "Commerce", "Arts", "Primary", "Middle"};
constexpr std::array Categories{"General", "Reference", "Text Book", "Book Bank", "Gift"};
// "Purchase" is listed three times, so about half of all titles are bought.
constexpr std::array Sources{"Purchase", "Purchase", "Purchase", "Gift", "Grant", "Book Fair"};
constexpr std::array Editions{"1st", "2nd", "3rd", "Revised", "Reprint", "5th"};
constexpr std::array Places{"New Delhi", "Mumbai", "Pune", "Chennai", "Kolkata", "Lucknow", "Jaipur", "Bengaluru"};
constexpr std::array Cities{"Pune", "Nagpur", "Nashik", "Jaipur", "Lucknow", "Bhopal", "Indore", "Chandigarh",
                            "Ludhiana", "Amritsar", "Dehradun", "Patna", "Kanpur", "Coimbatore", "Mysuru"};
constexpr std::array Streets{"Gandhi Road", "Station Road", "MG Road", "Nehru Nagar", "Shivaji Chowk",
                             "Civil Lines", "Model Town", "Ram Nagar", "Lake View Colony", "Tilak Path"};

// Indexes an initializer_list, which has no operator[]. `i` must be below the list's size.
const char* word(const std::initializer_list<const char*>& words, int i) { return *(words.begin() + i); }

// Picks a starting letter by weight, then a first word, one or two nouns and a tail. For example,
// a roll of 30 passes "T" (30-13=17) and "M" (17-11=6), then lands in "A" because 6 < 10.
QString title(Dice& d) {
    int total = 0;
    for (const Start& s : Starts)
        total += s.percent;
    // `roll` lies in 0..total-1, so the loop below always stops at some entry. `start` begins at
    // the first entry only as a starting value.
    int roll = d.below(total);
    const Start* start = &Starts[0];
    for (const Start& s : Starts) {
        if (roll < s.percent) {
            start = &s;
            break;
        }
        roll -= s.percent;
    }
    QString t = QString::fromUtf8(word(start->words, d.below(int(start->words.size()))));
    // A first word that is not an ASCII letter marks a second-language title. It gets one of four
    // second-language endings instead of the English nouns and tails.
    if (!t.front().isLetter() || t.front().unicode() >= 128)   // a title in the second language
        return t + QLatin1Char(' ') + QStringList{QStringLiteral("संग्रह"), QStringLiteral("की कहानियाँ"),
                                                  QStringLiteral("भाग २"), QStringLiteral("के गीत")}[d.below(4)];
    t += QLatin1Char(' ') + QLatin1String(d.pick(Nouns));
    // One title in three gets a second noun, for example "Tales Monsoon Garden of India".
    if (d.below(3) == 0)
        t += QLatin1Char(' ') + QLatin1String(d.pick(Nouns));
    return t + QLatin1String(d.pick(Tails));
}

// A pupil-style name of one first name and one surname, also used as the author of every copy.
QString person(Dice& d) { return QLatin1String(d.pick(FirstNames)) + QLatin1Char(' ') + QLatin1String(d.pick(Surnames)); }

// The day-month-year form with dashes that the book and card tables use for dates, for example 1
// April 2000 gives "01-04-2000".
QString dotted(const QDate& date) { return date.toString(QStringLiteral("dd-MM-yyyy")); }

// --- raw statements: the generator writes hundreds of thousands of rows ---

sqlite3* handleOf(db::Database& db) {
    // The Qt SQLite driver hands back its connection as a QVariant holding a sqlite3 pointer. The
    // pointer is read straight out of the variant's storage.
    const QVariant h = db.connection().driver()->handle();
    auto* handle = *static_cast<sqlite3* const*>(h.data());
    if (!handle)
        throw std::runtime_error("no sqlite3 handle");
    return handle;
}

// A prepared statement that is bound by position and reused for each row. Every `<<` or `null()`
// fills the next `?`, and `run()` executes the statement and starts the count again from the first
// parameter. Any SQLite failure prints the message and ends the process with code 2.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            fail(sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& operator<<(const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `utf8` is destroyed when this
        // operator returns.
        sqlite3_bind_text(stmt_, ++n_, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& operator<<(const char* text) {
        // SQLITE_STATIC keeps only the pointer. This overload is used with string literals and the
        // constant word arrays, which outlive the step.
        sqlite3_bind_text(stmt_, ++n_, text, -1, SQLITE_STATIC);
        return *this;
    }
    Statement& operator<<(qint64 v) {
        sqlite3_bind_int64(stmt_, ++n_, v);
        return *this;
    }
    // Widens to 64 bits so that int arguments do not make the overload choice ambiguous.
    Statement& operator<<(int v) { return *this << qint64(v); }
    Statement& operator<<(double v) {
        sqlite3_bind_double(stmt_, ++n_, v);
        return *this;
    }
    // Binds SQL NULL at the next position, moving the count on just like a value would.
    Statement& null() {
        sqlite3_bind_null(stmt_, ++n_);
        return *this;
    }
    // Only SQLITE_DONE counts as success, because these statements are inserts and updates that
    // return no rows. A constraint failure, for example, ends the run.
    void run() {
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            fail("step");
        // Resetting keeps the compiled statement for the next row. Each row binds every parameter
        // again from position 1.
        sqlite3_reset(stmt_);
        n_ = 0;
    }

private:
    [[noreturn]] void fail(const char* what) {
        std::fprintf(stderr, "school data: %s: %s\n", what, sqlite3_errmsg(db_));
        std::exit(2);
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    // The 1-based index of the last bound parameter. Binding increments it first, so the first
    // bind after a run uses 1.
    int n_ = 0;
};

// Numbers 1 to 48 are twelve classes with four sections each: g = 7 gives class (6/4)+1 = 2,
// section 'A'+6%4 = 'C', so "Class 2-C". Number 49 is "Teachers", 50 is "Staff", and anything
// higher is "Group N".
QString groupName(int g) {
    // Classes 1 to 12 in sections A to D, then staff.
    if (g <= 48)
        return QStringLiteral("Class %1-%2").arg((g - 1) / 4 + 1).arg(QChar(u'A' + (g - 1) % 4));
    return g == 49 ? QStringLiteral("Teachers") : g == 50 ? QStringLiteral("Staff") : QStringLiteral("Group %1").arg(g);
}

// The school year `y` (0 = the earliest) runs from 1 April to 31 March.
QDate yearStart(const Shape& s, int y) { return QDate(2026 - s.years + y, 4, 1); }

}

// Copies come from seed 1, and the draws do not depend on `count` except where the loop stops. So
// copies(n) equals the first n entries of copies(m) for any m ≥ n. `giveSchoolAuthors` and
// `writeBookWorkbook` rely on this prefix.
std::vector<Copy> copies(int count) {
    std::vector<Copy> out;
    out.reserve(std::size_t(count));
    Dice d(1);
    qint64 next = 1;
    while (int(out.size()) < count) {
        // A title and its copies, bought together: consecutive accession numbers.
        const QString t = title(d), author = person(d);
        const char* subject = d.pick(Subjects);
        const char* publisher = d.pick(Publishers);
        const char* edition = d.pick(Editions);
        const QString year = QString::number(d.between(1985, 2025)), pages = QString::number(d.between(24, 640));
        const double cost = double(d.between(40, 900));
        // The ISBN is a patterned text with random groups, for example "978-81-7342-215-6". It is
        // not checked against any check digit.
        const QString isbn = QStringLiteral("978-81-%1-%2-%3").arg(d.between(7000, 8999)).arg(d.between(100, 999)).arg(d.below(10));
        // The purchase date falls within 9,500 days after 1 April 2000. The bill number below
        // takes its year from this date.
        const QDate bought = QDate(2000, 4, 1).addDays(d.below(9500));
        const QString classNo = QString::number(d.between(0, 999)) + QLatin1Char('.') + QString::number(d.between(1, 99));
        const char* topic = d.pick(Topics);
        const char* category = d.pick(Categories);
        const char* stream = d.pick(Streams);
        const char* source = d.pick(Sources);
        const QString bill = QStringLiteral("B/%1/%2").arg(bought.year()).arg(d.between(1, 400));
        // A title has 1 to 10 copies. The last title is cut short when `count` is reached.
        const int copiesOfTitle = d.between(1, 10);
        // `next` advances once per copy, so book IDs, plain accession numbers, book numbers and
        // barcodes are consecutive across titles.
        for (int c = 0; c < copiesOfTitle && int(out.size()) < count; ++c, ++next) {
            Copy b;
            b.bookId = next;
            // A few reference copies carry a lettered number, and the lists put them first (their value is 0).
            b.accessionNo = d.below(200) == 0 ? QStringLiteral("R-%1").arg(next) : QString::number(next);
            b.title = t;
            b.author = author;
            b.subject = QLatin1String(subject);
            b.publisher = QLatin1String(publisher);
            b.edition = QLatin1String(edition);
            b.year = year;
            b.pages = pages;
            // Only titles with more than six copies split into volumes: their odd-numbered copies
            // (c = 1, 3, ...) are volume 2.
            b.vol = copiesOfTitle > 6 && c % 2 ? QStringLiteral("2") : QStringLiteral("1");
            b.source = QLatin1String(source);
            b.billNo = bill;
            b.cost = cost;
            b.classNo = classNo;
            b.bookNo = QString::number(next);
            b.remarks = d.below(20) == 0 ? QStringLiteral("Spine repaired") : QString();
            b.location = QStringLiteral("Shelf %1%2").arg(QChar(u'A' + d.below(12))).arg(d.between(1, 9));
            b.topic = QLatin1String(topic);
            b.isbn = isbn;
            // The barcode is zero-padded to seven digits: copy 42 gives "BC0000042".
            b.barcode = QStringLiteral("BC%1").arg(next, 7, 10, QLatin1Char('0'));
            b.date = dotted(bought);
            b.category = QLatin1String(category);
            b.stream = QLatin1String(stream);
            b.publicationAt = QLatin1String(d.pick(Places));
            // The call number is the class number plus the first three letters of the author's
            // second word in capitals. For example, "512.34" and "Priya Sharma" give "512.34 SHA".
            b.callNo = classNo + QLatin1Char(' ') + author.section(QLatin1Char(' '), 1).left(3).toUpper();
            out.push_back(std::move(b));
        }
    }
    return out;
}

// Groups 1 to `count` in order, so a group's ID minus one is its index. `fill` relies on this.
// Groups past 48 are staff: no fine, 5 books, 30 days. Pupils pay 1 a day and may keep 2 books for
// 14 days.
std::vector<Group> groups(int count) {
    std::vector<Group> out;
    for (int g = 1; g <= count; ++g) {
        Group grp;
        grp.groupId = g;
        grp.name = groupName(g);
        const bool staff = g > 48;
        grp.finePerDay = staff ? 0 : 1;
        grp.maxBooks = staff ? 5 : 2;
        grp.maxDays = staff ? 30 : 14;
        out.push_back(grp);
    }
    return out;
}

// Uses seed 2. `groupCount` must be at least 1, because each section's group is drawn from
// 1..groupCount. Card IDs run 1..count in the order sections are made.
std::vector<Member> members(int count, int groupCount) {
    // As a school's cards pile up over the years: each year a class section of
    // 30 to 60 pupils gets its roll numbers 1, 2, 3 ... in the order of their
    // names, so the first numbers go to names early in the alphabet; some
    // sections number as the school office does ("7B-12"); staff have none or
    // a staff number. Names are a first name and a surname, often with the
    // father's name between, some surname first, so that few names repeat.
    std::vector<Member> out;
    out.reserve(std::size_t(count));
    Dice d(2);
    int next = 1;
    while (next <= count) {
        const qint64 groupId = 1 + d.below(groupCount);
        const bool staff = groupId > 48;
        // The last section is cut to what remains, so exactly `count` members are made. Staff
        // sections hold 5 to 20 people, pupil sections 30 to 60.
        const int size = std::min(count - next + 1, staff ? d.between(5, 20) : d.between(30, 60));
        // One pupil section in ten uses office-style roll numbers. The value is also drawn for
        // staff sections but not used for them.
        const int style = d.below(10);   // 0: office numbers, else plain
        std::vector<Member> section;
        for (int k = 0; k < size; ++k) {
            Member m;
            m.groupId = groupId;
            m.groupName = groupName(int(groupId));
            const QString surname = QLatin1String(d.pick(Surnames));
            const QString first = QLatin1String(d.pick(FirstNames));
            const QString fathers = QLatin1String(d.pick(FirstNames));
            // Name forms out of 20: 0–10 first and surname, 11–16 with the father's name between,
            // 17–18 surname first, 19 the father's initial. `father` always joins the father's
            // first name and the surname.
            const int form = d.below(20);
            m.name = form < 11   ? first + QLatin1Char(' ') + surname
                     : form < 17 ? first + QLatin1Char(' ') + fathers + QLatin1Char(' ') + surname
                     : form < 19 ? surname + QLatin1Char(' ') + first + QLatin1Char(' ') + fathers
                                 : first + QLatin1Char(' ') + fathers.left(1) + QStringLiteral(". ") + surname;
            m.father = fathers + QLatin1Char(' ') + surname;
            m.address = QStringLiteral("%1, %2").arg(d.between(1, 250)).arg(QLatin1String(d.pick(Streets)));
            m.city = QLatin1String(d.pick(Cities));
            m.district = m.city;
            // A ten-digit number starting with 9. One member in three gets a second number.
            m.contact1 = QStringLiteral("9%1").arg(d.between(100000000, 999999999));
            m.contact2 = d.below(3) == 0 ? QStringLiteral("9%1").arg(d.between(100000000, 999999999)) : QString();
            m.remarks = QString();
            m.validUpto = QStringLiteral("2027-03-31");
            section.push_back(std::move(m));
        }
        // Sorting ignores case. The roll numbers given next follow this order, so names early in
        // the alphabet get the low numbers.
        std::sort(section.begin(), section.end(), [](const Member& a, const Member& b) {
            return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
        });
        for (int k = 0; k < size; ++k) {
            Member& m = section[std::size_t(k)];
            if (staff)
                m.rollNo = d.below(2) == 0 ? QString() : QStringLiteral("S%1").arg(d.between(1, 400));
            else if (style == 0)
                m.rollNo = QStringLiteral("%1%2-%3").arg((groupId - 1) / 4 + 1).arg(QChar(char16_t(u'A' + (groupId - 1) % 4))).arg(k + 1);
            else
                m.rollNo = QString::number(k + 1);
        }
        // Cards are numbered as the pupils come to the desk, not by name.
        for (int k = size - 1; k > 0; --k)
            std::swap(section[std::size_t(k)], section[std::size_t(d.below(k + 1))]);
        for (Member& m : section) {
            // The card ID and card number are always equal and count up across all sections.
            m.cardId = m.cardNo = next++;
            out.push_back(std::move(m));
        }
    }
    return out;
}

// Regenerates books, groups and cards from their seeds, then writes every table in one
// transaction: sessions, groups, cards, vouchers, books. The tables must already exist.
void fill(db::Database& db, const Shape& shape) {
    sqlite3* h = handleOf(db);
    const std::vector<Copy> books = copies(shape.copies);
    const std::vector<Group> grps = groups(shape.groups);
    const std::vector<Member> cards = members(shape.cards, shape.groups);
    // An empty name when `sessionId` is 0. Groups, cards and books always carry `shape.sessionId`
    // and this name, even when vouchers use one session per year.
    const QString sessionName = shape.sessionId ? QStringLiteral("Session %1").arg(shape.sessionId) : QString();

    db::Transaction tx(db);
    // With one session per year, sessions are numbered 1..years from the earliest year. Otherwise
    // every year uses `shape.sessionId`.
    auto sessionOfYear = [&](int y) { return shape.sessionPerYear ? qint64(y + 1) : shape.sessionId; };
    auto sessionNameOfYear = [&](int y) {
        if (!shape.sessionPerYear)
            return sessionName;
        const int from = yearStart(shape, y).year();
        // A two-digit end year, zero-padded: a year starting in 2024 gives "2024-25", and one
        // starting in 2009 gives "2009-10".
        return QStringLiteral("%1-%2").arg(from).arg((from + 1) % 100, 2, 10, QLatin1Char('0'));
    };
    if (shape.sessionPerYear) {
        Statement s(h, "INSERT INTO Session (SessionID, SessionName, StartDate, EndDate, Active) VALUES (?, ?, ?, ?, ?)");
        // Each session runs from 1 April to the day before the next 1 April. Only the last year is
        // marked active.
        for (int y = 0; y < shape.years; ++y)
            (s << sessionOfYear(y) << sessionNameOfYear(y) << yearStart(shape, y).toString(Qt::ISODate)
               << yearStart(shape, y + 1).addDays(-1).toString(Qt::ISODate) << (y + 1 == shape.years ? "Yes" : "No"))
                .run();
    }

    // Remarks is a literal empty string, so only seven parameters are bound per row.
    Statement g(h, "INSERT INTO Group1 (GroupID, GroupName, FinePerDay, MaxBooks, MaxDays, Remarks, SessionID, SessionName) "
                   "VALUES (?, ?, ?, ?, ?, '', ?, ?)");
    for (const Group& grp : grps)
        (g << grp.groupId << grp.name << grp.finePerDay << grp.maxBooks << grp.maxDays << shape.sessionId << sessionName).run();

    // The card's father, address, city and district go to OT11–OT14. OT15 is a literal empty
    // string, and the valid-until date goes to OD1.
    Statement c(h, "INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, Contact1, "
                   "Contact2, Remarks, SessionID, SessionName, OT15, OD1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)");
    for (const Member& m : cards)
        (c << m.cardId << m.cardNo << m.groupId << m.groupName << m.rollNo << m.name << m.father << m.address << m.city
           << m.district << m.contact1 << m.contact2 << m.remarks << shape.sessionId << sessionName << m.validUpto)
            .run();

    // Vouchers: issues spread evenly over the years, each returned 1 to 21 days
    // later, but for the last few, which are still out.
    struct Event {
        QDate date;
        int issue;      // index of the issue
        bool receipt;
    };
    // At most 300 issues stay open. There are never more open issues than vouchers or copies.
    const int open = std::min(shape.vouchers, std::min(300, shape.copies));
    // The counts are chosen so that issues − receipts = open and issues + receipts = vouchers. For
    // example, 1,000 vouchers with 5,000 copies gives open 300, issues (1000+300+1)/2 = 650 and
    // receipts 350. With an odd sum, rounding up leaves one more issue open.
    const int issues = (shape.vouchers + open + 1) / 2;
    const int receipts = shape.vouchers - issues;
    std::vector<Event> events;
    events.reserve(std::size_t(shape.vouchers));
    Dice d(3);
    const QDate first = yearStart(shape, 0), end = yearStart(shape, shape.years).addDays(-1);
    // Issues are spread over the whole period except its last 22 days, which leaves room for a
    // return of up to 21 days.
    const qint64 span = first.daysTo(end) - 22;
    const auto n = static_cast<std::size_t>(issues);
    std::vector<int> bookOf(n), cardOf(n);
    std::vector<QDate> issuedOn(n);
    for (int i = 0; i < issues; ++i) {
        // Issues are evenly spaced using integer division. With span 343 and 650 issues, issue 325
        // falls 343×325/650 = 171 days after the first day.
        issuedOn[std::size_t(i)] = first.addDays(span * i / std::max(1, issues));
        // Each issue gets its book and card drawn on their own. std::max keeps `below` from being
        // called with zero when there are no copies or cards.
        bookOf[std::size_t(i)] = d.below(std::max(1, shape.copies));
        cardOf[std::size_t(i)] = d.below(std::max(1, shape.cards));
        events.push_back({issuedOn[std::size_t(i)], i, false});
        // Only the first `receipts` issues are returned. The remaining ones, which carry the
        // latest dates, stay open.
        if (i < receipts)
            events.push_back({std::min(end, issuedOn[std::size_t(i)].addDays(d.between(1, 21))), i, true});
    }
    // A stable sort keeps the push order for equal dates, so the voucher order is the same on
    // every run. A receipt is at least one day after its issue, so it always comes after that
    // issue.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.date < b.date; });

    Statement v(h, "INSERT INTO Voucher (VoucherID, \"Date\", SrNo, TransactionType, CardID, CardNo, AccessionNo, Name, "
                   "GroupID, GroupName, RollNo, Contact1, Contact2, Remarks, BookID, Title, Author, Subject, Publisher, "
                   "Edition, \"Year\", Pages, Vol, SessionID, SessionName, ON1, DaysDelayed, TotalFine, FineReceiptNo, "
                   "IssueID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Holds each issue's voucher ID once its issue row is written. Receipts read it as their
    // IssueID, and open books read it as theirs.
    std::vector<qint64> issueVoucher(n, 0);
    // Issues and receipts keep separate serial numbers in SrNo.
    qint64 voucherId = 0, issueSr = 0, receiptSr = 0;
    int year = 0;
    if (!books.empty() && !cards.empty()) {
        for (const Event& e : events) {
            // Events are in date order, so the school year only moves forward. It stops at the
            // last year.
            while (year + 1 < shape.years && e.date >= yearStart(shape, year + 1))
                ++year;
            const Copy& b = books[std::size_t(bookOf[std::size_t(e.issue)])];
            const Member& m = cards[std::size_t(cardOf[std::size_t(e.issue)])];
            // Group IDs run 1..groups in order, so the ID minus one finds the member's group.
            const Group& grp = grps[std::size_t(m.groupId - 1)];
            // These 24 values fill the columns up to SessionName. The remaining five (ON1,
            // DaysDelayed, TotalFine, FineReceiptNo, IssueID) depend on whether the event is a
            // receipt.
            v << ++voucherId << e.date.toString(Qt::ISODate) << (e.receipt ? ++receiptSr : ++issueSr)
              << (e.receipt ? "Receipt" : "Issue") << m.cardId << m.cardNo << b.accessionNo << m.name << m.groupId
              << m.groupName << m.rollNo << m.contact1 << m.contact2 << b.bookId << b.title << b.author << b.subject
              << b.publisher << b.edition << b.year << b.pages << b.vol << sessionOfYear(year) << sessionNameOfYear(year);
            if (e.receipt) {
                // Days kept beyond the group's limit, never below zero. A pupil returning after 20
                // days is 20 − 14 = 6 days late, giving a fine of 6 × 1 = 6.0 and receipt "F" plus
                // the receipt's serial. Staff lateness is recorded with a fine of 0.
                const qint64 late = std::max<qint64>(0, issuedOn[std::size_t(e.issue)].daysTo(e.date) - grp.maxDays);
                v.null() << late << double(late) * grp.finePerDay << (late ? QStringLiteral("F%1").arg(receiptSr) : QString())
                         << issueVoucher[std::size_t(e.issue)];
            } else {
                issueVoucher[std::size_t(e.issue)] = voucherId;
                // An issue row stores the group's day limit in ON1. The lateness, fine, receipt
                // and IssueID columns stay NULL.
                v << grp.maxDays;
                v.null().null().null().null();
            }
            v.run();
        }
    }

    // Copies: those whose latest issue is still open are out with that member.
    std::vector<int> openIssue(books.size(), -1);
    // Open issues are those from `receipts` onward. They are in date order, so a later issue of
    // the same book overwrites an earlier one.
    for (int i = receipts; i < issues && !books.empty(); ++i)
        openIssue[std::size_t(bookOf[std::size_t(i)])] = i;
    // The shelf location, topic, ISBN, barcode, category, stream, place of publication and call
    // number go to OT11–OT18. WithdrawlNo is a literal empty string.
    Statement bk(h, "INSERT INTO Book (BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, \"Year\", Pages, Vol, "
                    "OT11, OT12, OT13, OT14, OT15, OT16, OT17, OT18, Source, BillNo, \"Date\", Cost, Class, BookNo, "
                    "WithdrawlNo, Remarks, Status, IssueID, Name, RollNo, CardID, CardNo, IssueDate, SessionID, SessionName) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < books.size(); ++i) {
        const Copy& b = books[i];
        bk << b.bookId << b.accessionNo << b.title << b.author << b.subject << b.publisher << b.edition << b.year << b.pages
           << b.vol << b.location << b.topic << b.isbn << b.barcode << b.category << b.stream << b.publicationAt << b.callNo
           << b.source << b.billNo << b.date << b.cost << b.classNo << b.bookNo << b.remarks;
        // An out book records the open issue's voucher, the member and the issue date in
        // day-month-year form. An available book gets zeros and empty strings instead of NULLs.
        if (const int issue = openIssue[i]; issue >= 0) {
            const Member& m = cards[std::size_t(cardOf[std::size_t(issue)])];
            bk << "Issue" << issueVoucher[std::size_t(issue)] << m.name << m.rollNo << m.cardId << m.cardNo
               << dotted(issuedOn[std::size_t(issue)]);
        } else {
            bk << "Available" << qint64(0) << "" << "" << qint64(0) << qint64(0) << "";
        }
        (bk << shape.sessionId << sessionName).run();
    }
    // ANALYZE runs after the commit, so the query planner sees statistics for the full tables.
    tx.commit();
    db.execute(QStringLiteral("ANALYZE"));
}

void makeSchool(const QString& folder, const Shape& shape) {
    // The databases opened here are the program-wide handles: they close while
    // the application object still stands, never after Qt's own globals, which
    // is when they would go by themselves.
    static const bool releasedAtEnd = (qAddPostRoutine(&core::ReleaseDatabases), true);
    Q_UNUSED(releasedAtEnd);
    // Made once and copied after that when TOMEVALE_BENCH_SCHOOLS names a
    // folder to keep them in: a large school takes minutes to make. A kept
    // school is stale once the generator or the tables change: empty the folder then.
    const QString keep = qEnvironmentVariable("TOMEVALE_BENCH_SCHOOLS");
    // Without a keep folder, each call builds the school from scratch in `folder`.
    if (keep.isEmpty()) {
        bench::openFreshDatabases(folder);
        fill(core::mainDb(), shape);
        return;
    }
    // The folder name holds every shape field that changes the data, for example
    // "school-5000-800-50-1000-5-0-1". A different shape therefore never reuses another shape's
    // files.
    const QString kept = QDir(keep).filePath(QStringLiteral("school-%1-%2-%3-%4-%5-%6-%7")
                                                 .arg(shape.copies)
                                                 .arg(shape.cards)
                                                 .arg(shape.groups)
                                                 .arg(shape.vouchers)
                                                 .arg(shape.years)
                                                 .arg(shape.sessionId)
                                                 .arg(int(shape.sessionPerYear)));
    // The marker is written only after a complete build and release. A build that stopped part way
    // lacks it, so its folder is removed and made again.
    const QString madeMark = QDir(kept).filePath(QStringLiteral("made"));
    if (!QFile::exists(madeMark)) {
        QDir(kept).removeRecursively();
        QDir().mkpath(kept);
        bench::openFreshDatabases(kept);
        fill(core::mainDb(), shape);
        // The program-wide handles are closed before the marker is written and the files are
        // copied.
        core::ReleaseDatabases();
        // Opening for writing creates the empty marker file. The file closes when `mark` goes out
        // of scope.
        QFile mark(madeMark);
        if (!mark.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "school data: cannot write %s\n", qPrintable(madeMark));
            std::exit(2);
        }
    }
    // Every file in the kept folder, including files in subfolders, is copied to the same relative
    // path under `folder`.
    QDirIterator files(kept, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = QDir(folder).filePath(QDir(kept).relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).path());
        // The old target is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            std::fprintf(stderr, "school data: cannot copy %s\n", qPrintable(from));
            std::exit(2);
        }
    }
    // The marker belongs only to the kept folder, so its copy is deleted from the working folder.
    QFile::remove(QDir(folder).filePath(QStringLiteral("made")));
    // The program folder is set before the main database is opened, so the open goes through the
    // copied folder.
    sys::setProgramFolderForTesting(folder);
    core::OpenMainDatabase();
}

namespace {

// Initials weighted as a school's authors have them (many S, R, A, K, M).
constexpr std::array Initials{"S", "S", "S", "R", "R", "R", "A", "A", "A", "A", "K", "K", "M", "M", "P", "P", "V", "N",
                              "D", "G", "B", "H", "J", "T", "L", "C", "U", "I", "Y", "O"};
constexpr std::array AuthorSurnames{
    "Sharma", "Verma", "Gupta", "Singh", "Agarwal", "Mishra", "Pandey", "Tiwari", "Srivastava", "Saxena", "Joshi",
    "Kulkarni", "Deshpande", "Patil", "Iyer", "Iyengar", "Nair", "Menon", "Pillai", "Reddy", "Rao", "Naidu",
    "Chatterjee", "Banerjee", "Mukherjee", "Bose", "Das", "Dutta", "Ghosh", "Sen", "Mehta", "Shah", "Desai",
    "Kapoor", "Khanna", "Malhotra", "Chopra", "Arora", "Bhatia", "Sethi", "Ahuja", "Gill", "Sandhu", "Grewal",
    "Khan", "Ahmed", "Qureshi", "Siddiqui", "D'Souza", "Fernandes", "Pinto", "Rodrigues", "Thomas", "Mathew",
    "Kurian", "Varghese", "Yadav", "Chauhan", "Rathore", "Bhatt", "Trivedi", "Dwivedi", "Chaturvedi", "Upadhyay",
    "Awasthi", "Ansari", "Ranade", "Apte", "Gokhale", "Shukla"};
constexpr std::array AuthorFirstNames{
    "Anil", "Anita", "Arvind", "Asha", "Ajay", "Amrita", "Abhay", "Aruna", "Alok", "Ashok", "Rakesh", "Ramesh",
    "Rekha", "Rajiv", "Renu", "Ravi", "Rohini", "Sanjay", "Sunil", "Sarita", "Sudhir", "Seema", "Satish", "Sangeeta",
    "Shalini", "Shankar", "Meena", "Mohan", "Manish", "Kiran", "Kamal", "Prakash", "Pratibha", "Vijay", "Vandana",
    "Neelam", "Deepak", "Geeta", "Harish", "Jyoti", "Lalita", "Naveen", "Usha", "Yogesh", "Tarun", "Bharat"};
constexpr std::array WellKnown{
    "Ruskin Bond", "R. K. Narayan", "Sudha Murty", "Premchand", "Rabindranath Tagore", "Munshi Premchand",
    "Mulk Raj Anand", "Anita Desai", "Vikram Seth", "Amitav Ghosh", "Arundhati Roy", "Salman Rushdie",
    "Khushwant Singh", "Jhumpa Lahiri", "Kiran Desai", "Chetan Bhagat", "Amish Tripathi", "Shashi Tharoor",
    "Shobhaa De", "Sharat Chandra Chattopadhyay", "Shivaji Sawant", "Shel Silverstein", "William Shakespeare",
    "Sarojini Naidu", "Satyajit Ray", "Sukumar Ray", "Subhadra Kumari Chauhan", "Swami Vivekananda",
    "A. P. J. Abdul Kalam", "Agatha Christie", "Arthur Conan Doyle", "Alexandre Dumas", "Anne Frank",
    "Aesop", "Amrita Pritam", "Ashapurna Devi", "Anant Pai", "Roald Dahl", "Rudyard Kipling", "Robert Louis Stevenson",
    "Rumi", "Ramdhari Singh Dinkar", "Mahadevi Verma", "Mark Twain", "Mahasweta Devi", "Manohar Malgonkar",
    "Charles Dickens", "C. S. Lewis", "Enid Blyton", "E. B. White", "J. K. Rowling", "J. R. R. Tolkien",
    "Jules Verne", "Jane Austen", "Harivansh Rai Bachchan", "Hans Christian Andersen", "Leo Tolstoy",
    "Lewis Carroll", "Louisa May Alcott", "George Orwell", "Gulzar", "Girish Karnad", "O. Henry",
    "Oscar Wilde", "Paulo Coelho", "Pu. La. Deshpande", "Kamala Das", "Kalidasa", "Dr. B. R. Ambedkar",
    "Mahatma Gandhi", "Jawaharlal Nehru", "Vijay Tendulkar", "V. S. Naipaul", "Nirmal Verma",
    "Tulsidas", "Tenzing Norgay", "Kabir", "Bankim Chandra Chattopadhyay", "Bhisham Sahni"};

// Author forms out of 20: 0–7 are initials and a surname, with two initials two times in three
// (for example "S. R. Sharma"); 8–14 are a first name and a surname; 15–19 come from the list of
// well-known names.
QString schoolAuthor(Dice& d) {
    const int form = d.below(20);
    if (form < 8) {   // initials and a surname
        QString a = QLatin1String(d.pick(Initials)) + QStringLiteral(". ");
        if (d.below(3) != 0)
            a += QLatin1String(d.pick(Initials)) + QStringLiteral(". ");
        return a + QLatin1String(d.pick(AuthorSurnames));
    }
    if (form < 15)
        return QLatin1String(d.pick(AuthorFirstNames)) + QLatin1Char(' ') + QLatin1String(d.pick(AuthorSurnames));
    return QString::fromUtf8(d.pick(WellKnown));
}

}

// Replaces Book.Author with more varied authors. The Book table holds BookIDs 1..count, as written
// by `fill`. Regenerating copies(count) gives the same titles in the same order, so the places
// where a title changes can be found. Seed 77 keeps these draws apart from the other streams.
void giveSchoolAuthors(db::Database& db) {
    sqlite3* h = handleOf(db);
    const int count = db.scalar(QStringLiteral("SELECT count(*) FROM Book")).toInt();
    const std::vector<Copy> books = copies(count);
    Dice d(77);
    db::Transaction tx(db);
    Statement set(h, "UPDATE Book SET Author = ? WHERE BookID = ?");
    QString author;
    for (std::size_t i = 0; i < books.size(); ++i) {
        // A title's copies come together, with one title and author.
        if (i == 0 || books[i].title != books[i - 1].title || books[i].author != books[i - 1].author)
            author = schoolAuthor(d);
        (set << author << books[i].bookId).run();
    }
    tx.commit();
    db.execute(QStringLiteral("ANALYZE"));
}

namespace {

// Writes one worksheet: headers in row 0, then `writeRow` for rows 1..rows. Constant-memory mode
// in libxlsxwriter flushes each row once it is done, so cells must be written row by row in
// increasing order. A failed close ends the process with code 2.
void writeSheet(const QString& path, const QStringList& headers, int rows,
                const std::function<void(lxw_worksheet*, lxw_row_t)>& writeRow) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < headers.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c].toUtf8().constData(), nullptr);
    for (int r = 1; r <= rows; ++r)
        writeRow(sheet, lxw_row_t(r));
    if (workbook_close(book) != LXW_NO_ERROR) {
        std::fprintf(stderr, "school data: cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// Empty values are skipped, leaving the cell blank instead of holding an empty string.
void text(lxw_worksheet* sheet, lxw_row_t row, int col, const QString& value) {
    if (!value.isEmpty())
        worksheet_write_string(sheet, row, lxw_col_t(col), value.toUtf8().constData(), nullptr);
}

}

// Writes copies after+1 to after+count as rows 1..count. Because copies(n) is a prefix of any
// larger run, after = 100 makes the first row copy 101, matching the database's BookID 101.
void writeBookWorkbook(const QString& path, int count, const QString& isbnCaption, int after) {
    const std::vector<Copy> books = copies(after + count);
    writeSheet(path, registers::bookWorkbookHeaders(isbnCaption), count, [&](lxw_worksheet* s, lxw_row_t r) {
        const Copy& b = books[after + r - 1];
        // The cost's column (index 11) holds an empty string here, which `text` skips. The cost is
        // written as a number just below.
        const QString cells[] = {b.accessionNo, b.title, b.author, b.subject, b.publisher, b.edition, b.year, b.pages,
                                 b.vol, b.source, b.billNo, QString(), b.classNo, b.bookNo, b.withdrawlNo, b.remarks,
                                 b.location, b.topic, b.isbn, b.barcode, b.date, b.category, b.stream, b.publicationAt,
                                 b.callNo};
        for (int c = 0; c < int(std::size(cells)); ++c)
            text(s, r, c, cells[c]);
        worksheet_write_number(s, r, 11, b.cost, nullptr);
    });
}

// The card number goes in column 0 as a number and the text fields in columns 1–11. The
// valid-until date changes from "2027-03-31" to "31-03-2027".
void writeCardWorkbook(const QString& path, int count, int groupCount, int after) {
    const std::vector<Member> cards = members(after + count, groupCount);
    writeSheet(path, members::cardWorkbookHeaders(), count, [&](lxw_worksheet* s, lxw_row_t r) {
        const Member& m = cards[after + r - 1];
        worksheet_write_number(s, r, 0, double(m.cardNo), nullptr);
        const QString cells[] = {m.name, m.rollNo, m.groupName, m.father, m.address, m.city, m.district, m.contact1,
                                 m.contact2, m.remarks, dotted(QDate::fromString(m.validUpto, Qt::ISODate))};
        for (int c = 0; c < int(std::size(cells)); ++c)
            text(s, r, c + 1, cells[c]);
    });
}

// Compares two workbooks' active sheets by row count and by the cells of rows from 2 onward in
// columns 1..columns, so the header row is not compared. A sheet that cannot be read prints its
// error after "# " and counts as different.
bool sameCells(const QString& one, const QString& other, int columns) {
    wb::Sheet a, b;
    try {
        a = wb::readActiveSheet(one);
        b = wb::readActiveSheet(other);
    } catch (const AppError& e) {
        std::printf("# %s\n", qPrintable(e.description()));
        return false;
    }
    if (a.rowCount() != b.rowCount())
        return false;
    for (int row = 2; row <= a.rowCount(); ++row)
        for (int col = 1; col <= columns; ++col)
            if (a.cell(row, col) != b.cell(row, col))
                return false;
    return true;
}

}
