// The stop signals on their way to a program's exit: a question that the exit itself asks is
// answered as a cancel, and once the exit is under way a further stop signal changes nothing.
// Each case runs in a process of its own: the signal handlers and the question refuser stay
// with the process.
#include <desktop/exitsignals.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/runloop.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <pthread.h>
#include <unistd.h>
#include <cstdlib>

namespace {

class ExitSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A question with two buttons of neither the reject nor the no role: no escape button, so a
// plain close does not end it.
int askWithoutEscape()
{
    QMessageBox question(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Save first?"),
                         QMessageBox::NoButton);
    question.addButton(QStringLiteral("Save"), QMessageBox::ActionRole);
    question.addButton(QStringLiteral("Wait"), QMessageBox::ActionRole);
    return question.exec();
}

TEST_F(ExitSignalsTest, AQuestionThatTheExitOpensIsCancelledAndTheExitGoesOn)
{
    EXPECT_EXIT(
        {
            desktop::ensureOffscreenApplication();
            bool asked = false;
            // Nothing is open when the signal comes: the exit's own step opens the question.
            const desktop::ExitSignals stopSignals([&asked](int) {
                desktop::exitOutsideNestedLoops([&asked] {
                    askWithoutEscape();
                    asked = true;
                    QCoreApplication::exit(0);
                });
            });
            // Against a hang. Its exit would end the question too, so it is told apart.
            bool guardFired = false;
            QTimer::singleShot(20000, [&guardFired] {
                guardFired = true;
                QCoreApplication::exit(1);
            });
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            QCoreApplication::exec();
            std::_Exit(asked && !guardFired ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ExitSignalsTest, AStopSignalAfterTheExitHasBegunChangesNothing)
{
    for (const int signalNumber : desktop::ExitSignals::kSignals) {
        EXPECT_EXIT(
            {
                desktop::ensureOffscreenApplication();
                {
                    const desktop::ExitSignals stopSignals([](int) { QCoreApplication::exit(0); });
                    desktop::testing::runLoopAfter([] { ::raise(SIGTERM); }, [] { return QCoreApplication::exec(); });
                }
                // What follows the main loop: the toolkit's teardown and the end of main.
                ::raise(signalNumber);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << sigabbrev_np(signalNumber);
    }
}

// A launcher that blocks the stop signals (the mask is inherited across exec, and by the
// toolkit's threads) keeps none of them from the program: each one sent to the process arrives.
TEST_F(ExitSignalsTest, AStopSignalThatTheLauncherBlockedArrives)
{
    for (const int signalNumber : desktop::ExitSignals::kSignals) {
        EXPECT_EXIT(
            {
                sigset_t blocked;
                sigemptyset(&blocked);
                for (const int stop : desktop::ExitSignals::kSignals)
                    sigaddset(&blocked, stop);
                ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
                desktop::ensureOffscreenApplication();
                int arrived = 0;
                const desktop::ExitSignals stopSignals([&arrived](int number) {
                    arrived = number;
                    QCoreApplication::exit(0);
                });
                desktop::testing::runLoopAfter([signalNumber] { ::kill(::getpid(), signalNumber); },
                                               [] { return QCoreApplication::exec(); });
                std::_Exit(arrived == signalNumber ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << sigabbrev_np(signalNumber);
    }
}

} // namespace
