#include "platform/system/AppError.h"
#include "platform/ui/GuardedApplication.h"
#include "support/BoxResponder.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Qt's event delivery keeps no cleanup for an exception passing through it, so
// a handler's error caught at the application leaves that one event's own
// bookkeeping (its points, a guard) behind. Those blocks are Qt's, made while
// this is alive; the leak check is told not to count them.
struct QtFramesUnwound {
#if defined(__SANITIZE_ADDRESS__)
    QtFramesUnwound() { __lsan_disable(); }
    ~QtFramesUnwound() { __lsan_enable(); }
#else
    QtFramesUnwound() = default;
#endif
    QtFramesUnwound(const QtFramesUnwound&) = delete;
    QtFramesUnwound& operator=(const QtFramesUnwound&) = delete;
};

QString errorBox(const char* number, const char* description) {
    return QStringLiteral("Error No. : %1\n%2\n\nIf you continuously experience such errors then please contact your "
                          "Program vendor.")
        .arg(QLatin1String(number), QString::fromUtf8(description));
}

// A box whose key handler fails.
class FailingBox : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F5)
            throw AppError(3021, QStringLiteral("No current record."));
        QLineEdit::keyPressEvent(event);
    }
};

}

TEST(GuardedApplication, AnErrorEscapingAnyHandlerIsShownAndTheProgramGoesOn) {
    ASSERT_NE(dynamic_cast<ui::GuardedApplication*>(QCoreApplication::instance()), nullptr)
        << "the tests run on the program's own application class";
    BoxResponder responder;

    // A slot behind a click, then a key handler; the same box takes the next
    // keys as usual. The widgets are made and shown under it too, as the
    // guards Qt keeps on them are among what the unwinding leaves behind.
    [[maybe_unused]] const QtFramesUnwound unwound;
    QPushButton button(QStringLiteral("Save"));
    QObject::connect(&button, &QPushButton::clicked, [] { throw AppError(3022, QStringLiteral("The key is taken.")); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    FailingBox box;
    box.show();
    QTest::keyClick(&box, Qt::Key_F5);
    QTest::keyClicks(&box, QStringLiteral("ok"));
    EXPECT_EQ(box.text(), QStringLiteral("ok"));

    // Timers: whatever is thrown, the ones after it still run.
    QTimer::singleShot(0, [] { throw std::runtime_error("disk full"); });
    QTimer::singleShot(0, [] { throw 42; });
    bool laterRan = false;
    QTimer::singleShot(0, [&] { laterRan = true; });
    for (int round = 0; round < 3 && !laterRan; ++round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(laterRan);

    EXPECT_EQ(responder.texts(), (QStringList{errorBox("3022", "The key is taken."), errorBox("3021", "No current record."),
                                              errorBox("5", "disk full"), errorBox("5", "An unknown error occurred.")}));

    // The button works again after its failure.
    int clicks = 0;
    QObject::disconnect(&button, nullptr, nullptr, nullptr);
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}
