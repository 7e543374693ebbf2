// Acts on the next modal dialog of a type once it is shown (tests only): the dialog's exec runs
// its own event loop, in which a timer looks for it.
#ifndef CANTICA_UI_TESTS_MODALDRIVER_H
#define CANTICA_UI_TESTS_MODALDRIVER_H

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testing_ui {

template <typename Dialog>
void onNextModal(std::function<void(Dialog*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

} // namespace testing_ui

#endif
