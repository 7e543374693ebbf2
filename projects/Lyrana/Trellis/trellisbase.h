/* The toolkit library's own application object, theTrellisBase, and the process-wide resource
 * chain. A resource is found by its type and numeric id in a chain of resource modules, each a
 * folder or a Qt resource prefix holding <type>/<id>.<extension>; the program's own modules
 * come first, so a program overrides a library resource by using the same id, and every
 * library's resources are found wherever the code that asks runs. The toolkit registers its
 * own module when the library loads and removes it when the library unloads. */
#ifndef TRELLIS_TRELLISBASE_H
#define TRELLIS_TRELLISBASE_H

#include <mutex>
#include <vector>

#include <QString>
#include <QStringList>

#include <desktop/wintypes.h>

class QWidget;
namespace vell {
class VLString;
class VLStringArray;
}

/* The toolkit's own resources. */
inline constexpr UINT IDD_SELECTBYLIST = 821;    // "Select..." list chooser (list view 1202)
inline constexpr UINT IDC_SELECTBYLIST_LIST = 1202;
inline constexpr UINT IDD_XFOLDERDIALOG = 822;   // folder dialog with a "Folder &name:" field
inline constexpr UINT IDC_HANDCURSOR = 2000;     // pointing hand, when the system has none

/* Resource types: the folder names inside a module. */
inline const QString kResourceDialog = QStringLiteral("dialog");
inline const QString kResourceCursor = QStringLiteral("cursor");
inline const QString kResourceString = QStringLiteral("string");
inline const QString kResourceIcon = QStringLiteral("icon");
inline const QString kResourceBitmap = QStringLiteral("bitmap");

/* The process-wide chain of resource modules. Thread-safe. */
class ResourceChain {
public:
    enum class Position { ProgramFirst, AfterProgram };

    static ResourceChain& instance();

    /* Adds a module (a folder or ":/prefix"). A program adds its own modules with
     * ProgramFirst, libraries theirs with AfterProgram (in load order). A second module of the
     * same name replaces the first. */
    void addModule(const QString& name, const QString& root, Position position);
    void removeModule(const QString& name);
    /* Module names in search order. */
    QStringList modules() const;

    /* The path of the first file <root>/<type>/<id>.* along the chain; empty when no module
     * has it. */
    QString findResource(const QString& type, UINT id) const;
    /* The name of the module that holds the resource; empty when none does. */
    QString findModule(const QString& type, UINT id) const;

private:
    struct Module {
        QString name;
        QString root;
        Position position;
    };
    const Module* lookup(const QString& type, UINT id, QString* path) const;

    mutable std::mutex m_mutex;
    std::vector<Module> m_modules;
};

/* The toolkit library's application object. Programs reach it through theTrellisBase; it is
 * built when the library loads and destroyed when it unloads. */
class TrellisBase {
public:
    TrellisBase();
    virtual ~TrellisBase();

    TrellisBase(const TrellisBase&) = delete;
    TrellisBase& operator=(const TrellisBase&) = delete;

    /* Remembers the library's module and returns true. */
    virtual bool InitInstance();
    virtual int ExitInstance();
    bool startup() { return true; }
    bool shutdown() { return true; }

    /* The loaded library file of the toolkit, taken in InitInstance. */
    const QString& moduleInstance() const noexcept { return m_module; }
    /* The root of the toolkit's own resources in the chain. */
    static QString resourceRoot();

    /* The modal "Select..." list chooser: one column per title (a title may end in "|left",
     * "|center" or "|right"), one row per row text split into cells at any of the separator
     * characters. IDOK with the chosen row's index in selected, else IDCANCEL with selected -1.
     * UI thread only. */
    int dlgSelectByList(const vell::VLString& title, const vell::VLStringArray& columns,
                        const vell::VLStringArray& rows, const vell::VLString& separators,
                        int& selected, QWidget* parent = nullptr);

private:
    QString m_module;
};

extern TrellisBase theTrellisBase;

#endif
