// The rules every part of the Presenter keeps, so that the program never crashes, freezes or
// loses the operator's work while it shares songs, items and display objects between its window
// thread and its worker threads (one display thread per projector, the advert listener, the
// leader listener, the folder watchers).
//
// 1. Sharing. Songs are shared by cantica::SongRef (counted, copy on write); playlist items by
//    std::shared_ptr<PlaylistItem>. The live view and the selected-item view hold owning
//    references to what they show; nothing keeps a raw pointer to a song or an item beyond one
//    call. Display objects are managed objects (theObjMgr): every holder adds a reference and
//    removes it when it lets go, and nobody deletes one.
// 2. Snapshots. Presenter::display queues an immutable snapshot of the object, taken on the
//    window thread (DisplayObject::snapshot): it carries the given transition, the pending
//    command and the effective format resolved from the display configuration at that moment.
//    Display threads read the snapshot and nothing else: never the item, its objects or the
//    configuration, which the window thread goes on editing in place.
// 3. Hand-over. No worker calls a window or a view. Workers post to a window with
//    desktop::postAppMessage, carrying copies or counted references; the one synchronous
//    hand-over is desktop::SyncHandover, which the window thread cancels at shutdown.
// 4. Locks. No lock is held across network I/O, a wait for another thread or a modal dialog;
//    dialogs edit copies, and the window thread applies the result when they close.
//
// Every public function says which thread may call it: "window thread" (the thread of the
// application object, asserted in debug builds with PRESENTER_ASSERT_WINDOW_THREAD), "display
// thread", or "any thread".
#ifndef PRESENTER_PRESENTERRULES_H
#define PRESENTER_PRESENTERRULES_H

#include <desktop/threadcheck.h>

#define PRESENTER_ASSERT_WINDOW_THREAD() DESKTOP_ASSERT_UI_THREAD()

#endif
