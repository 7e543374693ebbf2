/* Test helper: runs an action on the first modal dialog that opens, so a test can drive
 * DoModal/exec from outside. It is one expectation of the shared modal watch: the test fails
 * when no modal dialog shows, and the driver's scope ending withdraws it. */
#ifndef TRELLIS_TESTS_MODALDRIVER_H
#define TRELLIS_TESTS_MODALDRIVER_H

#include <functional>
#include <memory>

#include <desktop/testing/modaldriver.h>

#include <QWidget>

class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> action)
        : m_ran(std::make_shared<bool>(false))
    {
        m_id = desktop::testing::ModalWatch::instance().expect(
            "(any modal dialog)", [](QWidget*) { return true; },
            [ran = m_ran, action = std::move(action)](QWidget* modal) {
                *ran = true;
                action(modal);
            });
    }
    ~ModalDriver()
    {
        if (desktop::testing::ModalWatch::instance().withdraw(m_id))
            ADD_FAILURE() << "a modal dialog was expected and none showed";
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool ran() const noexcept { return *m_ran; }

private:
    std::shared_ptr<bool> m_ran; // shared with the action, which may run after this scope
    int m_id = 0;
};

#endif
