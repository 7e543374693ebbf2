/* The views' tests: an application fake that keeps the views registered with it and edits
 * text items through a settable editor, text items and songs to fill a playlist, and a
 * playlist view with its live and selected-item views in a temporary data folder. */
#ifndef PRESENTER_TESTS_VIEWS_TESTSUPPORT_H
#define PRESENTER_TESTS_VIEWS_TESTSUPPORT_H

#include "presentertestsupport.h"

#include <Presenter/models/playlistitem.h>
#include <Presenter/models/playlistmodel.h>
#include <Presenter/views/liveview.h>
#include <Presenter/views/playlistview.h>
#include <Presenter/views/selecteditemview.h>

#include <Cantica/song.h>
#include <Cantica/songsection.h>
#include <Cantica/songline.h>

#include <desktop/testing/qtapptest.h>

#include <functional>
#include <memory>

namespace presentertest {

class ViewsPresenter : public FakePresenter {
public:
    presenter::IPlaylistView* playlistView() const override { return m_playlist; }
    presenter::ICurrentItemView* liveView() const override { return m_live; }
    presenter::ISelectedItemView* selectedItemView() const override { return m_selected; }
    void setPlaylistView(presenter::IPlaylistView* view) override { m_playlist = view; }
    void setLiveView(presenter::ICurrentItemView* view) override { m_live = view; }
    void setSelectedItemView(presenter::ISelectedItemView* view) override { m_selected = view; }
    bool editTextItem(presenter::PlaylistItem& item) override
    {
        calls.push_back("editTextItem");
        return textItemEditor ? textItemEditor(item) : false;
    }

    std::function<bool(presenter::PlaylistItem&)> textItemEditor;

private:
    presenter::IPlaylistView* m_playlist = nullptr;
    presenter::ICurrentItemView* m_live = nullptr;
    presenter::ISelectedItemView* m_selected = nullptr;
};

// A text item of one section per paragraph.
inline presenter::PlaylistItemRef textItem(const char* title, const char* text = "one")
{
    presenter::PlaylistItemRef item = presenter::PlaylistItem::create();
    item->buildFromText(presenter::kFormatText, vell::VLString(title), vell::VLString(text), {}, {});
    return item;
}

// A song with one section per text.
inline cantica::SongRef songOf(const char* title, std::initializer_list<const char*> sections = {"la"})
{
    std::vector<std::pair<int, std::vector<const char*>>> parts;
    for (const char* text : sections)
        parts.push_back({0, {text}}); // target 0, as a new section has
    return makeSong(title, "", "", parts);
}

// A playlist view with its live and selected-item views, writing into a temporary folder.
class ViewsTest : public desktop::testing::QtAppTest {
protected:
    ViewsTest()
        : playlist(app, model, nullptr), live(app, nullptr), selected(app, nullptr)
    {
        playlist.setDataFolder(vell::VLString(folder.path().toStdString()));
        playlist.resize(300, 400);
        live.resize(300, 400);
        selected.resize(300, 400);
    }

    // Appends items titled by titles, none selected, and the list not modified.
    void fill(std::initializer_list<const char*> titles)
    {
        for (const char* title : titles)
            model.append(textItem(title));
        model.setModified(false);
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        for (const auto& item : model.items())
            result.push_back(item->displayTitle().toUtf8());
        return result;
    }
    std::string liveTitle() const { return live.item() ? live.item()->title().toUtf8() : std::string("-"); }
    vell::VLString path(const char* name) const { return vell::VLString(folder.filePath(QString::fromUtf8(name)).toStdString()); }

    QTemporaryDir folder;
    ViewsPresenter app;
    presenter::PlaylistModel model;
    presenter::PlaylistView playlist;
    presenter::CurrentItemView live;
    presenter::SelectedItemView selected;
};

} // namespace presentertest

#endif
