// The toolkit library object, its load and unload steps, and the resource chain.
#include "trellisbase.h"

#include <algorithm>

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Finds resource files by type and id in an ordered list of modules, and ties the toolkit's own
// module to the library's lifetime. Loading the library constructs theTrellisBase, then
// theLibraryLifetime, whose constructor runs InitInstance and registers this name in the chain;
// unloading undoes both. The list is shared by the whole process, so adding, removing and
// searching hold its mutex.
const QString kModuleName = QStringLiteral("Trellis");

} // namespace

// Built on first use, so static constructors elsewhere can already add modules. It is complete
// before theLibraryLifetime is and so destroyed after it, which lets that destructor still call
// removeModule.
ResourceChain& ResourceChain::instance()
{
    static ResourceChain chain;
    return chain;
}

void ResourceChain::addModule(const QString& name, const QString& root, Position position)
{
    std::lock_guard lock(m_mutex);
    // Adding a name again moves it to the end of its group: with program modules A, B and library
    // L, adding A as ProgramFirst gives B, A, L.
    m_modules.erase(std::remove_if(m_modules.begin(), m_modules.end(),
                                   [&](const Module& m) { return m.name == name; }),
                    m_modules.end());
    Module module{name, root, position};
    if (position == Position::ProgramFirst) {
        // After the program modules added before, ahead of every library module.
        const auto firstLibrary = std::find_if(m_modules.begin(), m_modules.end(), [](const Module& m) {
            return m.position == Position::AfterProgram;
        });
        m_modules.insert(firstLibrary, std::move(module));
    } else {
        m_modules.push_back(std::move(module));
    }
}

void ResourceChain::removeModule(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_modules.erase(std::remove_if(m_modules.begin(), m_modules.end(),
                                   [&](const Module& m) { return m.name == name; }),
                    m_modules.end());
}

QStringList ResourceChain::modules() const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    for (const Module& m : m_modules)
        names << m.name;
    return names;
}

// The caller must hold m_mutex, which is not recursive; the returned pointer leads into m_modules
// and is good only until the lock is released.
const ResourceChain::Module* ResourceChain::lookup(const QString& type, UINT id, QString* path) const
{
    // Id 12 becomes 12.*, which matches 12.png but not 112.png; of several matches in a folder,
    // the first by name wins.
    const QString pattern = QString::number(id) + QStringLiteral(".*");
    for (const Module& m : m_modules) {
        const QDir folder(m.root + QLatin1Char('/') + type);
        const QStringList found = folder.entryList({pattern}, QDir::Files, QDir::Name);
        if (!found.isEmpty()) {
            if (path)
                *path = folder.filePath(found.first());
            return &m;
        }
    }
    return nullptr;
}

QString ResourceChain::findResource(const QString& type, UINT id) const
{
    std::lock_guard lock(m_mutex);
    QString path;
    lookup(type, id, &path);
    return path;
}

QString ResourceChain::findModule(const QString& type, UINT id) const
{
    std::lock_guard lock(m_mutex);
    const Module* m = lookup(type, id, nullptr);
    return m ? m->name : QString();
}

TrellisBase::TrellisBase() = default;

TrellisBase::~TrellisBase() = default;

bool TrellisBase::InitInstance()
{
    Dl_info info{};
    // The address of a function in this library tells dladdr which file holds it. On failure the
    // path stays empty and start-up still goes on.
    if (dladdr(reinterpret_cast<void*>(&TrellisBase::resourceRoot), &info) != 0 && info.dli_fname)
        m_module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return true;
}

int TrellisBase::ExitInstance()
{
    return 0;
}

QString TrellisBase::resourceRoot()
{
    return QStringLiteral(":/trellis");
}

TrellisBase theTrellisBase;

namespace {

/* Runs the library's start-up when it is loaded and its end when it is unloaded, after and
 * before theTrellisBase itself (same translation unit, so construction follows definition). */
struct LibraryLifetime {
    bool loaded = false;

    LibraryLifetime()
    {
        if (!theTrellisBase.InitInstance()) {
            theTrellisBase.ExitInstance();
            // With loaded still false, the destructor does not call ExitInstance a second time.
            return;
        }
        ResourceChain::instance().addModule(kModuleName, TrellisBase::resourceRoot(),
                                            ResourceChain::Position::AfterProgram);
        loaded = true;
    }
    ~LibraryLifetime()
    {
        if (!loaded)
            return;
        theTrellisBase.ExitInstance();
        ResourceChain::instance().removeModule(kModuleName);
    }
};

LibraryLifetime theLibraryLifetime;

} // namespace
