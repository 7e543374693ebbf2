/* Drives modal dialogs from a test (include in test programs only): a test says which dialog it
 * expects next and what to do with it, then calls the code that runs the dialog's exec. A timer
 * that fires inside the dialog's own event loop finds it and runs the action.
 *
 * A test never hangs on a dialog: the expected dialog must show within kModalShowsWithinMs, and
 * a modal dialog that no expectation of the test matches fails the test after
 * kUnexpectedModalMs and is rejected, naming its type, title and text. An expectation still
 * waiting when the test ends fails it too. Main thread. */
#ifndef DESKTOP_TESTING_MODALDRIVER_H
#define DESKTOP_TESTING_MODALDRIVER_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace desktop::testing {

inline constexpr int kModalShowsWithinMs = 10000;
inline constexpr int kUnexpectedModalMs = 2000;

/* The dialog as a failure message names it: its class, title and the texts it shows. */
inline std::string describeModal(QWidget* modal)
{
    int status = 0;
    const char* mangled = typeid(*modal).name();
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    std::string text = status == 0 ? demangled.get() : mangled;
    text += " \"" + modal->windowTitle().toStdString() + "\"";
    for (const QLabel* label : modal->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            text += " [" + label->text().toStdString() + "]";
    return text;
}

/* The expectations of the running test and the timer that meets them. One per program. */
class ModalWatch : public ::testing::EmptyTestEventListener {
public:
    static ModalWatch& instance()
    {
        // GoogleTest owns its listeners and deletes them when the process ends.
        static ModalWatch* watch = [] {
            auto* created = new ModalWatch;
            ::testing::UnitTest::GetInstance()->listeners().Append(created);
            return created;
        }();
        return *watch;
    }

    /* Runs act on the first modal dialog that matches, once it shows; returns an id. */
    int expect(std::string what, std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act)
    {
        const int id = ++m_lastId;
        m_expected.push_back({id, std::move(what), std::move(matches), std::move(act),
                              QDeadlineTimer(kModalShowsWithinMs)});
        if (!m_timer) {
            m_timer = std::make_unique<QTimer>();
            m_timer->setInterval(10);
            QObject::connect(m_timer.get(), &QTimer::timeout, [this] { poll(); });
        }
        m_timer->start();
        return id;
    }

    bool waiting(int id) const
    {
        for (const Expectation& expectation : m_expected)
            if (expectation.id == id)
                return true;
        return false;
    }

    /* Drops an expectation that is still waiting; says whether it was. */
    bool withdraw(int id)
    {
        for (auto it = m_expected.begin(); it != m_expected.end(); ++it)
            if (it->id == id) {
                m_expected.erase(it);
                return true;
            }
        return false;
    }

private:
    struct Expectation {
        int id;
        std::string what;
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
        QDeadlineTimer deadline;
    };

    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !modal->isVisible())
            modal = nullptr;
        if (modal) {
            for (auto it = m_expected.begin(); it != m_expected.end(); ++it)
                if (it->matches(modal)) {
                    runAction(std::move(it->act), modal);
                    m_expected.erase(it);
                    m_unexpected = nullptr;
                    return;
                }
            noteUnexpected(modal);
        } else {
            m_unexpected = nullptr;
        }
        for (auto it = m_expected.begin(); it != m_expected.end();)
            if (it->deadline.hasExpired()) {
                ADD_FAILURE() << "the expected modal dialog " << it->what << " did not show within "
                              << kModalShowsWithinMs << " ms";
                it = m_expected.erase(it);
            } else {
                ++it;
            }
    }

    // Runs outside this timer's handler: a dialog the action opens runs its own event loop, in
    // which this timer must fire again.
    static void runAction(std::function<void(QWidget*)> action, QWidget* modal)
    {
        QTimer::singleShot(0, modal, [action = std::move(action), target = QPointer<QWidget>(modal)] {
            if (target)
                action(target);
        });
    }

    void noteUnexpected(QWidget* modal)
    {
        if (m_unexpected != modal) {
            m_unexpected = modal;
            m_unexpectedSince = QDeadlineTimer(kUnexpectedModalMs);
            return;
        }
        if (!m_unexpectedSince.hasExpired())
            return;
        std::string expected;
        for (const Expectation& expectation : m_expected)
            expected += " " + expectation.what;
        ADD_FAILURE() << "an unexpected modal dialog showed: " << describeModal(modal)
                      << (expected.empty() ? std::string(" (none was expected)") : "; expected:" + expected);
        m_unexpected = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Called before the result is printed: a failure added here belongs to the test.
        for (const Expectation& expectation : m_expected)
            ADD_FAILURE() << "the expected modal dialog " << expectation.what << " never showed";
        m_expected.clear();
        m_unexpected = nullptr;
        if (m_timer)
            m_timer->stop();
    }

    std::vector<Expectation> m_expected;
    std::unique_ptr<QTimer> m_timer;
    QPointer<QWidget> m_unexpected;
    QDeadlineTimer m_unexpectedSince;
    int m_lastId = 0;
};

template <typename Dialog>
std::string modalTypeName()
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(Dialog).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? demangled.get() : typeid(Dialog).name();
}

/* Runs action on the next modal dialog of type Dialog once it shows (see the top of the file
 * for what fails the test). */
template <typename Dialog>
void onNextModal(std::function<void(Dialog*)> action)
{
    ModalWatch::instance().expect(
        modalTypeName<Dialog>(), [](QWidget* modal) { return dynamic_cast<Dialog*>(modal) != nullptr; },
        [action = std::move(action)](QWidget* modal) { action(dynamic_cast<Dialog*>(modal)); });
}

/* Types a file name into a file dialog as the user would. QFileDialog::selectFile leaves the
 * name field alone while it has the keyboard focus, which the dialog takes when its window
 * becomes active: whether that happened before a test acts would decide what gets chosen. */
inline void typeFileName(QFileDialog* dialog, const QString& path)
{
    if (QWidget* focus = dialog->focusWidget())
        focus->clearFocus();
    dialog->selectFile(path);
}

} // namespace desktop::testing

#endif
