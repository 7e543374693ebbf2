// FileChangeListener: watches a folder and every folder below it (inotify, through
// QFileSystemWatcher) and posts one message to a view window after each burst of changes, so
// the view lists its current folder again. It lives on the window thread: there is no thread
// and no wait to end, so stopping is destroying it.
#ifndef PRESENTER_SELECTION_FILECHANGELISTENER_H
#define PRESENTER_SELECTION_FILECHANGELISTENER_H

#include <desktop/windowregistry.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

#include <QObject>
#include <QTimer>

#include <memory>

class QFileSystemWatcher;

namespace presenter {

// Window thread only.
class FileChangeListener : public QObject {
public:
    // The message of the image view (0x8004) and of the media view (0x8005).
    static constexpr UINT kImageFolderChanged = 0x8004;
    static constexpr UINT kMediaFolderChanged = 0x8005;
    // How long a burst of changes (a copy of many files) is gathered into one message.
    static constexpr int kCoalesceMs = 150;

    // Watches folder and its subtree at once; target receives message (wParam 0, lParam 0).
    FileChangeListener(const vell::VLString& folder, desktop::WindowId target, UINT message);
    ~FileChangeListener() override;

    // The folders watched now (new subfolders are added as they appear).
    int watchedFolderCount() const;
    // False when the system's watch limit (or a missing folder) kept a folder unwatched.
    bool complete() const noexcept { return m_complete; }

private:
    void watchTree(const QString& folder);
    void onFolderChanged(const QString& folder);
    void post();

    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_coalesce;
    desktop::WindowId m_target;
    UINT m_message;
    bool m_complete = true;
    bool m_limitLogged = false;
};

} // namespace presenter

#endif
