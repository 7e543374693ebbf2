/* A minimal registered window for the tests: a widget peer that holds its registration and
 * hands application messages to its hooks, recording what arrived. */
#ifndef DESKTOP_TESTS_TESTWINDOW_H
#define DESKTOP_TESTS_TESTWINDOW_H

#include <functional>
#include <vector>

#include <QWidget>

#include <desktop/appmessage.h>
#include <desktop/windowregistry.h>

namespace desktop::testing {

struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow : public QWidget, public AppMessageReceiver {
public:
    std::vector<Received> posted;
    std::vector<Received> sent;
    LRESULT sentResult = 0;
    // Called for each posted message after it is recorded.
    std::function<void(const Received&)> onPosted;

    WindowId id() const { return m_registration.id(); }
    // Leaves the registry as a closing window does, before the peer is deleted.
    void unregister() { m_registration.reset(); }

    void onAppMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        posted.push_back({msg, wParam, lParam});
        if (onPosted)
            onPosted(posted.back());
    }
    LRESULT onSentMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        sent.push_back({msg, wParam, lParam});
        return sentResult;
    }
    bool event(QEvent* e) override { return dispatchAppMessage(e, *this) || QWidget::event(e); }

private:
    WindowRegistration m_registration{this};
};

} // namespace desktop::testing

#endif
