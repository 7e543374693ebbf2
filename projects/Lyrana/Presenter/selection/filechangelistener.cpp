// The folder watcher of the image and media views: one inotify watch per folder of the subtree,
// new subfolders added as they appear, a burst of changes posted as one message.
#include <Presenter/selection/filechangelistener.h>

#include <Trellis/qtext.h>

#include <desktop/appmessage.h>
#include <vellrt/vllog.h>

#include <QDir>
#include <QDirIterator>
#include <QFileSystemWatcher>

namespace presenter {

namespace {

// Keeps a folder tree under watch and turns its changes into posted window messages. The
// constructor connects the signals and then lets watchTree add the root and all below it; each
// change runs watchTree again on the changed folder and starts the timer, whose end posts the
// message. The message carries no path, so its receiver has to read its folder again.
vell::VLLog& watcherLog()
{
    static vell::VLLog log(vell::VLString("FileChangeListener"));
    return log;
}

} // namespace

FileChangeListener::FileChangeListener(const vell::VLString& folder, desktop::WindowId target, UINT message)
    : m_watcher(std::make_unique<QFileSystemWatcher>()), m_target(target), m_message(message)
{
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(kCoalesceMs);
    connect(&m_coalesce, &QTimer::timeout, this, &FileChangeListener::post);
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &FileChangeListener::onFolderChanged);
    const QString root = trellis::toQString(folder);
    if (QFileInfo(root).isDir())
        watchTree(root);
    else
        m_complete = false;
}

FileChangeListener::~FileChangeListener() = default;

int FileChangeListener::watchedFolderCount() const
{
    return static_cast<int>(m_watcher->directories().size());
}

void FileChangeListener::watchTree(const QString& folder)
{
    // The root goes in by hand, since the iterator gives only what lies below it.
    QStringList folders{folder};
    QDirIterator below(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (below.hasNext())
        folders.push_back(below.next());
    // Later calls meet mostly folders that are watched already. They are taken out first, so that
    // addPaths cannot hand them back as not added and m_complete turn false for them.
    const QStringList watched = m_watcher->directories();
    QStringList fresh;
    for (const QString& path : folders)
        if (!watched.contains(path))
            fresh.push_back(path);
    if (fresh.isEmpty())
        return;
    const QStringList failed = m_watcher->addPaths(fresh);
    if (!failed.isEmpty()) {
        m_complete = false;
        if (!m_limitLogged) {
            m_limitLogged = true;
            watcherLog().warning("%d folders below \"%s\" are not watched (the system's limit of watches, "
                                 "fs.inotify.max_user_watches, may be reached); changes there are seen only "
                                 "when the view lists its folder again",
                                 int(failed.size()), folder.toStdString().c_str());
        }
    }
}

void FileChangeListener::onFolderChanged(const QString& folder)
{
    // A folder made meanwhile (with whatever was copied into it) is watched from now on.
    if (QFileInfo(folder).isDir())
        watchTree(folder);
    // A running timer is not started again, so steady changes cannot put the message off. Changes
    // at 0, 40 and 120 ms give one message at about 150 ms; one at 160 ms begins the next wait.
    if (!m_coalesce.isActive())
        m_coalesce.start();
}

void FileChangeListener::post()
{
    desktop::postAppMessage(m_target, m_message, 0, 0);
}

} // namespace presenter
