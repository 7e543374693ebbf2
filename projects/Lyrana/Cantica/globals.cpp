// The song library's global objects, in one place because their order matters: they are
// built in this order when the library is loaded and destroyed in the reverse order. The
// configuration is built on first use instead (it reads the registry, which is not safe while
// static objects are set up), after these, and so goes before them at exit; its constructor
// adds the library's string table to the module object. The profile list is filled on first
// use and read from the folder the configuration names. The bible database, the
// managed-object manager and the song database take their places in this order: the bible
// database and the object manager before the module object, the song database last.
#include <Cantica/bibledatabase.h>
#include <Cantica/cantica.h>
#include <Cantica/managedobject.h>
#include <Cantica/songconfig.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songdisplayprofile.h>

namespace cantica {

BibleDatabase theBibleDB;
ManagedObjectManager theObjMgr;

Cantica theBaseApp;

SongConfig& theAppConfig()
{
    static SongConfig config;
    return config;
}

std::deque<SongDisplayProfile> SongDisplayProfile::m_profileList;

SongDatabase theSongDB;

} // namespace cantica
