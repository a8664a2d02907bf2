#pragma once

#include <QString>

#include <memory>

namespace ui {

// Long work on the screen's thread, such as a print of thousands of rows.
// Once it has run for half a second, a small window ("WorkProgress") says
// what is being done and how far it has come, and from then on the program's
// windows repaint at least four times a second until the work ends; the
// program is still meanwhile (sys::StillWait): keys and clicks are refused. Work begun
// inside other work shows in the same window. Its time is the clock
// service's (sys::steadyMs).
//
//   ui::WorkProgress progress;
//   progress.stage(QStringLiteral("Laying out the pages"), rows);
//   for (int row = 0; row < rows; ++row) { ...; progress.step(row + 1); }
// Thrown by work the person stopped; whoever began the work catches it and
// says nothing more: the person asked for it.
struct WorkStopped {};

class WorkProgress {
public:
    static constexpr int ShowAfterMs = 500;
    static constexpr int RepaintEveryMs = 250;

    explicit WorkProgress(const QString& title = QStringLiteral("Printing"));
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // What is being done now, and the steps it takes (0: not known); `unit`
    // follows the count ("Writing the workbook: 3 of 40 rows").
    void stage(const QString& what, qint64 steps, const QString& unit = {});
    // Steps of the stage done so far: cheap enough to call for every row.
    void step(qint64 done);
    // A fixed pause the work takes (sys::delay), as a stage of its own: the
    // window shows through it once the work has run ShowAfterMs.
    void pause(const QString& what, int milliseconds);

    // Work the person may stop: the window has a Cancel ("cmdCancel"), and Esc
    // or closing the window does the same. The work looks at stopped() as it
    // goes and ends as soon as it can, leaving nothing half done.
    void allowStop();
    bool stopped() const;
    // Throws WorkStopped once the person has stopped the work.
    void throwIfStopped() const;

    // Whether the window is showing (for tests).
    static bool shownForTesting();

private:
    struct Shared;
    static std::weak_ptr<Shared>& current();
    std::shared_ptr<Shared> shared_;
};

}
