/* Shared pieces of the selection views' tests: the application fake with recording playlist,
 * live and selected-item views that hold what they are given as the real ones do. */
#ifndef PRESENTER_TESTS_SELECTION_TESTSUPPORT_H
#define PRESENTER_TESTS_SELECTION_TESTSUPPORT_H

#include "presentertestsupport.h"

#include <Presenter/models/playlistitem.h>
#include <Presenter/viewcontracts.h>

#include <desktop/offscreenapp.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace presentertest {

// Stands in for the three item views, so that a test can read afterwards what the code under test
// asked of them. SelectionPresenter owns one fake of each kind by value and hands out pointers to
// them, which last as long as it does. Calls that matter leave a count, an index or an item in
// public fields; the others do nothing. Nothing here resets the counters, so a test that checks a
// second step has to compare with the earlier value or zero them itself.
struct RecordingPlaylist : presenter::IPlaylistView {
    void updateControls() override {}
    presenter::PlaylistItemRef selectedItem() const override { return selected; }
    presenter::PlaylistItemRef contextItem() const override { return nullptr; }
    void clearSelection() override { ++cleared; }
    void select(int, presenter::GoLive) override {}
    void goLive(presenter::LeaderRow) override {}
    void markLeaderItem(const cantica::SongRef&, presenter::LeaderRefresh) override {}
    void addSong(const cantica::SongRef&, presenter::AddedRow) override {}
    void addItem(presenter::PlaylistItemRef, presenter::AddedRow) override {}
    // Only copies land in added: addItem and addSong leave no trace, so an empty list does not
    // prove that neither was called.
    void addCopy(const presenter::PlaylistItem& item, presenter::AddedRow) override
    {
        added.push_back(presenter::PlaylistItem::copyShared(item));
    }
    void autosave() override { ++autosaves; }
    void addLeaderSong(const cantica::SongRef&, presenter::LeaderRefresh) override {}
    void removeLeaderSong(const cantica::SongRef&, presenter::LeaderRefresh) override {}
    void replaceLeaderSong(const cantica::SongRef&, presenter::LeaderRefresh) override {}
    void syncLeaderItems(presenter::LeaderRefresh) override {}
    void runCommand(int) override {}
    void repaint() override { ++repaints; }

    // The test sets this. Neither select nor clearSelection changes it, so after a clear
    // selectedItem still returns the same item and only cleared has grown.
    presenter::PlaylistItemRef selected;
    std::vector<presenter::PlaylistItemRef> added;
    int cleared = 0;
    int autosaves = 0;
    int repaints = 0;
};

// Holds its own copy of the live item, as the live view does.
struct RecordingLive : presenter::ICurrentItemView {
    void setItem(const presenter::PlaylistItem& item) override { live = presenter::PlaylistItem::copyShared(item); }
    void selectSection(int index, presenter::RemoteDisplay*) override { section = index; }
    void nextSection(presenter::RemoteDisplay*) override {}
    void previousSection(presenter::RemoteDisplay*) override {}
    cantica::SongRef liveSong() const override { return live ? live->song() : cantica::SongRef(); }
    void markLeaderSection(int) override {}
    void repaint() override {}

    presenter::PlaylistItemRef live;
    // Starts at -2, which is neither a row nor the -1 that means no section, so a
    // selectSection(-1) can be told from no call at all.
    int section = -2;
};

// Holds the previewed item by shared reference, as the selected-item view does.
struct RecordingPreview : presenter::ISelectedItemView {
    void setItem(presenter::PlaylistItemRef given, int from) override
    {
        item = std::move(given);
        source = from;
        ++shown;
    }
    // Drops the item only: source and shown keep the values of the last setItem.
    void clear() override { item.reset(); }
    presenter::PlaylistItemRef shownItem() const override { return item; }
    presenter::DisplayObject* contextObject() const override { return context; }
    void repaint() override {}

    presenter::PlaylistItemRef item;
    // Not owned: the test keeps the object alive while contextObject may be asked for it.
    presenter::DisplayObject* context = nullptr;
    int source = 0;
    int shown = 0;
};

class SelectionPresenter : public FakePresenter {
public:
    // The getters are const but the views must be writable, hence the casts; they hold as long as
    // the presenter object itself is not declared const.
    presenter::IPlaylistView* playlistView() const override { return const_cast<RecordingPlaylist*>(&playlist); }
    presenter::ICurrentItemView* liveView() const override { return const_cast<RecordingLive*>(&liveItem); }
    presenter::ISelectedItemView* selectedItemView() const override { return const_cast<RecordingPreview*>(&preview); }

    RecordingPlaylist playlist;
    RecordingLive liveItem;
    RecordingPreview preview;
};

// Writes an executable shell script into folder and returns its path.
inline vell::VLString writeScript(const QTemporaryDir& folder, const char* name, const std::string& body)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has one to
    // return. After a failed open the path is still returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\n" + body + "\n").c_str());
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return vell::VLString(path.toStdString());
}

} // namespace presentertest

#endif
