// A menu or modal dialog opened at start on request of the environment, for tests.
#include "testhooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace desktop {

namespace {

// Runs inside the nested loop: it is open once this line is out.
void announceOpen()
{
    QTimer::singleShot(0, [] {
        std::fprintf(stderr, "%s\n", kTestNestedLoopOpenLine);
        std::fflush(stderr);
    });
}

} // namespace

void openTestNestedLoopIfAsked(QWidget* parent)
{
    const char* asked = std::getenv(kTestNestedLoopVariable);
    if (!asked)
        return;
    const bool menu = std::strcmp(asked, "menu") == 0;
    if (!menu && std::strcmp(asked, "dialog") != 0)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [menu, parent = QPointer<QWidget>(parent)] {
        // On the heap, guarded: the window it opens over may close (and delete it) while it runs.
        if (menu) {
            QPointer<QMenu> popup = new QMenu(parent);
            popup->addAction(QStringLiteral("Item"));
            announceOpen();
            popup->exec(parent ? parent->mapToGlobal(QPoint(10, 10)) : QPoint(10, 10));
            delete popup.data();
            return;
        }
        QPointer<QMessageBox> question =
            new QMessageBox(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"),
                            QMessageBox::NoButton, parent);
        // Two buttons of neither the reject nor the no role: the box has no escape button.
        question->addButton(QStringLiteral("Go on"), QMessageBox::ActionRole);
        question->addButton(QStringLiteral("Wait"), QMessageBox::ActionRole);
        announceOpen();
        question->exec();
        delete question.data();
    });
}

} // namespace desktop
