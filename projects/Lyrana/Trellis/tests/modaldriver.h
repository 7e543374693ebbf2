/* Test helper: runs an action on the first modal dialog that opens (polled by a timer), so a
 * test can drive DoModal/exec from outside. The driver stops when the action ran. */
#ifndef TRELLIS_TESTS_MODALDRIVER_H
#define TRELLIS_TESTS_MODALDRIVER_H

#include <functional>
#include <memory>

#include <QApplication>
#include <QTimer>
#include <QWidget>

class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> action) : m_action(std::move(action))
    {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(20);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            m_timer->stop();
            m_ran = true;
            m_action(modal);
        });
        m_timer->start();
    }
    bool ran() const noexcept { return m_ran; }

private:
    std::function<void(QWidget*)> m_action;
    std::unique_ptr<QTimer> m_timer;
    bool m_ran = false;
};

#endif
