// CFolderDialog on a non-native, directories-only QFileDialog (works on every platform plugin,
// so tests can drive it).
#include "folderdialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

#include <desktop/threadcheck.h>

// Runs a modal folder chooser, optionally fenced in by a root folder, and keeps the path the user
// accepts. Root, initial folder and flags are set before DoModal, which builds the dialog on its
// stack, connects its signals and passes its events to the virtual methods. The pointer to the
// dialog is set only while such a method runs, so the steering methods work there and do nothing
// at other times.
CFolderDialog::CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent, UINT flags)
    : m_title(title), m_selected(initialFolder), m_parent(parent), m_flags(flags)
{
}

CFolderDialog::~CFolderDialog() = default;

bool CFolderDialog::SetRootFolder(const QString& path)
{
    if (path.isEmpty()) {
        m_root.clear();
        return true;
    }
    const QFileInfo info(path);
    if (!info.isDir())
        return false;
    // Kept absolute and cleaned, because insideRoot compares text and brings its argument into the
    // same form.
    m_root = QDir::cleanPath(info.absoluteFilePath());
    return true;
}

bool CFolderDialog::insideRoot(const QString& path) const
{
    if (m_root.isEmpty())
        return true;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps siblings out: with the root /data/a, /data/a/b passes and /data/ab
    // does not. A root of / already ends in one.
    return clean == m_root || clean.startsWith(m_root.endsWith(u'/') ? m_root : m_root + u'/');
}

int CFolderDialog::DoModal()
{
    DESKTOP_ASSERT_UI_THREAD();
    QFileDialog dialog(m_parent, m_title);
    dialog.setObjectName(QStringLiteral("CFolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!m_root.isEmpty())
        dialog.setDirectory(m_root);
    // The root is a fence: the chooser never shows a folder outside it.
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [this, &dialog](const QString& dir) {
        if (!insideRoot(dir))
            dialog.setDirectory(m_root);
    });
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [this, &dialog](const QString& path) {
        m_browser = &dialog;
        OnSelChanged(path);
        m_browser = nullptr;
    });
    // Comes after the root was set as directory: an initial folder inside the root then replaces
    // it, and one outside is ignored, so the chooser stays at the root.
    m_browser = &dialog;
    OnInitialized();
    m_browser = nullptr;

    const int result = dialog.exec();
    if (result != QDialog::Accepted)
        return IDCANCEL;
    const QStringList chosen = dialog.selectedFiles();
    const QString path = chosen.isEmpty() ? QString() : chosen.first();
    const QFileInfo info(path);
    // Checked again on the result, because a name can also be typed. The stored path and name
    // change only after this.
    if (path.isEmpty() || !info.isDir() || !insideRoot(path))
        return -1;
    m_folderPath = QDir::cleanPath(info.absoluteFilePath());
    m_folderName = info.fileName();
    return IDOK;
}

void CFolderDialog::OnInitialized()
{
    if (!m_selected.isEmpty())
        SetSelection(m_selected);
}

void CFolderDialog::OnSelChanged(const QString& path)
{
    if ((m_flags & BIF_STATUSTEXT) && QFileInfo(path).isDir())
        SetStatusText(QDir::toNativeSeparators(path));
}

void CFolderDialog::EnableOK(bool enable)
{
    if (!m_browser)
        return;
    if (auto* box = m_browser->findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Open))
            ok->setEnabled(enable);
    }
}

void CFolderDialog::SetSelection(const QString& path)
{
    if (!m_browser || !insideRoot(path))
        return;
    const QFileInfo info(path);
    // Opens the parent and marks the folder in it: /data/a/b shows /data/a with b selected.
    m_browser->setDirectory(info.absolutePath());
    m_browser->selectFile(info.absoluteFilePath());
}

void CFolderDialog::SetStatusText(const QString& text)
{
    if (m_browser)
        m_browser->setToolTip(text);
}

void CFolderDialog::SetOKText(const QString& text)
{
    if (m_browser)
        m_browser->setLabelText(QFileDialog::Accept, text);
}
