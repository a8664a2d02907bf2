#include "CatalogueScreenFixture.h"

namespace {

// What a box of a new entry keeps of the keys typed into it.
struct Typing {
    const char* screen;
    const char* box;
    const char* typed;
    const char* kept;
};

void PrintTo(const Typing& t, std::ostream* os) { *os << t.screen << "." << t.box; }

class KeyFilterTest : public CatalogueScreenTest, public ::testing::WithParamInterface<Typing> {};

TEST_P(KeyFilterTest, ABoxKeepsOnlyTheKeysItTakes) {
    open(GetParam().screen);
    click("cmdAdd");
    type(GetParam().box, GetParam().typed);
    EXPECT_EQ(edit(GetParam().box)->text(), GetParam().kept);
}

// Titles and subjects take every character; cost takes digits and a point,
// the book number also commas and dashes.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, KeyFilterTest,
    ::testing::Values(Typing{"frmBook", "txtTitle", "Charlotte's Web [Vol #2]", "Charlotte's Web [Vol #2]"},
                      Typing{"frmBook", "txtCost", "12a.5-", "12.5"},
                      Typing{"frmMagazine", "txtTitle", "O'Brien [#]", "O'Brien [#]"},
                      Typing{"frmMagazine", "txtSubject", "No. 4 [O'Brien] #2", "No. 4 [O'Brien] #2"},
                      Typing{"frmMagazine", "txtCost", "1,2-3.5/", "123.5"},
                      Typing{"frmMagazine", "txtBookNo", "1,2-3.5/", "1,2-3.5"}),
    [](const auto& info) { return std::string(info.param.screen) + "_" + info.param.box; });

}
