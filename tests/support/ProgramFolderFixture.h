#pragma once

#include "support/BoxResponder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The program folder without databases (for tests that make their own), the
// person's own settings in a folder of their own, and a box responder.
class EmptyProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString folder() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }
    std::unique_ptr<BoxResponder> responder;

private:
    QTemporaryDir dir_;
    QTemporaryDir user_;
};

// A temporary program folder with freshly generated databases, the main
// database opened, a box responder and a fixed clock (2026-03-05 10:00).
class ProgramFolderTest : public EmptyProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sets "now" for everything that asks the clock.
    void setNow(const QDateTime& now);

    static constexpr const char* AdminPassword = "Admin's pass";
};
