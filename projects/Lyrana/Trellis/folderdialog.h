/* CFolderDialog: the modal folder chooser (a directories-only file dialog): a title, an
 * initial folder, an owner and browse flags, optionally a root folder that the user cannot
 * leave; after DoModal the chosen path. Subclasses react to the chooser's events and steer it
 * while it is open. UI thread only. */
#ifndef TRELLIS_FOLDERDIALOG_H
#define TRELLIS_FOLDERDIALOG_H

#include <QPointer>
#include <QString>

#include <desktop/wintypes.h>

class QFileDialog;
class QWidget;

/* Browse flags that apply here. */
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
inline constexpr UINT BIF_STATUSTEXT = 0x4;

class CFolderDialog {
public:
    CFolderDialog(const QString& title = QString(), const QString& initialFolder = QString(),
                  QWidget* parent = nullptr, UINT flags = BIF_RETURNONLYFSDIRS);
    virtual ~CFolderDialog();
    CFolderDialog(const CFolderDialog&) = delete;
    CFolderDialog& operator=(const CFolderDialog&) = delete;

    /* IDOK with the path in GetFolderPath(), IDCANCEL when cancelled, -1 when the chosen
     * entry is not an existing folder (the path is then unchanged). */
    virtual int DoModal();

    /* An empty path removes the root (true); otherwise false, keeping the old root, when the
     * path is not an existing folder. */
    bool SetRootFolder(const QString& path);
    QString GetRootFolder() const { return m_root; }
    void SetSelectedFolder(const QString& path) { m_selected = path; }
    QString GetSelectedFolder() const { return m_selected; }
    QString GetFolderPath() const { return m_folderPath; }
    /* The display name (last path element) of the chosen folder. */
    QString GetFolderName() const { return m_folderName; }
    QString GetTitle() const { return m_title; }
    UINT GetFlags() const noexcept { return m_flags; }
    void SetFlags(UINT flags) noexcept { m_flags = flags; }

protected:
    /* Events of the open chooser. The base selects the initial folder, and with
     * BIF_STATUSTEXT shows the selected path as status text. */
    virtual void OnInitialized();
    virtual void OnSelChanged(const QString& path);

    /* Steering the open chooser; nothing when it is not open. */
    void EnableOK(bool enable);
    void SetSelection(const QString& path);
    void SetStatusText(const QString& text);
    void SetOKText(const QString& text);
    void SetExpanded(const QString& path) { SetSelection(path); }
    /* The open chooser, valid only inside an event. */
    QFileDialog* browser() const { return m_browser; }

private:
    bool insideRoot(const QString& path) const;

    QString m_title;
    QString m_selected;
    QString m_root;
    QString m_folderPath;
    QString m_folderName;
    QPointer<QWidget> m_parent;
    UINT m_flags;
    QPointer<QFileDialog> m_browser;
};

#endif
