/*
 * Checks three routines against the fixture's recording responder: ShowErrorInfo's message boxes,
 * reportedStep's turning of a thrown error into a single box and a false result, and LocalLanguage
 * and LocalFontName as read from the Options row. Number 339 shows a box only while the support
 * tool's file is absent from the program folder; once the file exists, no box appears and the
 * test's start hook records the launch instead.
 */
#include "core/Databases.h"
#include "core/Procedures.h"
#include "platform/system/AppError.h"
#include "platform/system/Process.h"
#include "support/ProgramFolderFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Paths the start hook was asked to run; it lives outside the fixture, so the test clears it
// before use.
QStringList started;
// Reports success without starting anything.
bool recordStart(const QString& path) {
    started << path;
    return true;
}
}

class ProceduresTest : public ProgramFolderTest {};

TEST_F(ProceduresTest, ShowErrorInfoBoxes) {
    core::ShowErrorInfo(3021, "No current record.");
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, "Info No. : 3021\n\nNo current record.");
    EXPECT_EQ(responder->last().title, "Info No. : 3021");
    EXPECT_EQ(responder->last().style, ui::Information);

    core::ShowErrorInfo(339, "Component not registered");
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_EQ(responder->last().title, "Please install Kestrin Support to continue");
    EXPECT_TRUE(responder->last().text.startsWith(
        "Info No. : 339\n\nComponent not registered\n\nYou need to Install 'Kestrin_Support' to continue\n"
        "Download 'Kestrin_Support' From "));

    // An empty file with the tool's name is enough to make number 339 start the tool instead of
    // showing a box.
    QFile tool(file("Kestrin_Support.exe"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.close();
    started.clear();
    sys::setStartProgramHookForTesting(recordStart);
    core::ShowErrorInfo(339, "Component not registered");
    // The hook is removed before the checks, so a failed expectation cannot leave it installed for
    // later tests.
    sys::setStartProgramHookForTesting(nullptr);
    EXPECT_EQ(responder->boxes.size(), 2) << "with the support tool there is no box";
    EXPECT_EQ(started, QStringList{file("Kestrin_Support.exe")});
}

TEST_F(ProceduresTest, ReportedStepShowsTheFailureOnceAndCarriesOn) {
    EXPECT_TRUE(core::reportedStep([] {}));
    EXPECT_TRUE(responder->boxes.isEmpty());

    EXPECT_FALSE(core::reportedStep([] { throw AppError(76, "Path not found"); }));
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, "Info No. : 76\n\nPath not found");

    // A standard exception carries no number of its own and is shown as number 5.
    EXPECT_FALSE(core::reportedStep([] { throw std::runtime_error("disk full"); }));
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_EQ(responder->last().text, "Info No. : 5\n\ndisk full");
}

TEST_F(ProceduresTest, SecondLanguageAndItsFont) {
    struct Case { QVariant language; QVariant font; const char* wantLanguage; const char* wantFont; };
    // A null or "none" language gives "None" with no font; a blank or null font takes the
    // language's default (Punjabi LMP_Amrik, Hindi and Tamil Shivaji01, English Trebuchet MS); a
    // font that is set, such as Mangal, is kept.
    for (const Case& c : {Case{QVariant(), "", "None", ""}, Case{"none", "", "None", ""}, Case{"Punjabi", "", "Punjabi", "LMP_Amrik"},
                          Case{"Hindi", QVariant(), "Hindi", "Shivaji01"}, Case{"English", "", "English", "Trebuchet MS"},
                          Case{"Tamil", "", "Tamil", "Shivaji01"}, Case{"Hindi", "Mangal", "Hindi", "Mangal"}}) {
        SCOPED_TRACE(c.wantLanguage);
        // OT2 holds the language and OT3 the font.
        core::ExecuteSQL("UPDATE Options SET OT2 = ?, OT3 = ?", {c.language, c.font});
        EXPECT_EQ(core::LocalLanguage(), c.wantLanguage);
        EXPECT_EQ(core::LocalFontName(), c.wantFont);
    }
}
