/* Shared pieces of the Presenter's tests: a settings store of its own per test, the recording
 * fake of the application object, small images written to a temporary folder and songs made
 * in memory. */
#ifndef PRESENTER_TESTS_PRESENTERTESTSUPPORT_H
#define PRESENTER_TESTS_PRESENTERTESTSUPPORT_H

#include <Presenter/ipresenter.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/uiimages.h>

#include <Cantica/song.h>
#include <Cantica/songline.h>
#include <Cantica/songref.h>
#include <Cantica/songsection.h>
#include <Hearth/appconfig.h>
#include <Trellis/cachedimage.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace presentertest {

// A store under a registry root no other test uses, whose resource folder is the program's.
inline std::unique_ptr<util::VLAppConfig> freshStore()
{
    static int counter = 0;
    const std::string name = "PresenterTest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    return std::make_unique<util::VLAppConfig>(vell::VLString(name), vell::VLString(PRESENTER_PROGRAM_DIR));
}

// A PNG of one colour in folder.
inline vell::VLString writePng(const QTemporaryDir& folder, const char* name, QColor colour, int width = 8,
                               int height = 8)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return vell::VLString(path.toStdString());
}

// Drops the pictures nobody holds from the process's image cache, as a restart of the program
// does: a picture whose file went away since is then missing, not drawn from memory.
inline void forgetUnheldPictures()
{
    const std::size_t budget = theImageMgr.memoryBudget();
    theImageMgr.setMemoryBudget(0);
    theImageMgr.setMemoryBudget(budget);
}

// A song of sections, each given as its target bits and its lines.
// While it lives, pictures loaded are kept whole as their files are (as a projector's own
// cache keeps them), whatever bound an earlier test's Presenter set: how a picture larger than
// one request to a projector comes about.
class PicturesKeptWhole {
public:
    PicturesKeptWhole() { theImageMgr.setPreparedBound(CSize(), SIZE_MAX); }
    ~PicturesKeptWhole() { theImageMgr.setPreparedBound(m_bound, m_maxBytes); }
    PicturesKeptWhole(const PicturesKeptWhole&) = delete;
    PicturesKeptWhole& operator=(const PicturesKeptWhole&) = delete;

private:
    const CSize m_bound = theImageMgr.preparedBound();
    const std::size_t m_maxBytes = theImageMgr.preparedMaxBytes();
};

inline cantica::SongRef makeSong(const char* title, const char* author, const char* copyright,
                                 const std::vector<std::pair<int, std::vector<const char*>>>& sections)
{
    cantica::Song song;
    song.info().setTitle(vell::VLString(title));
    song.info().setAuthor(vell::VLString(author));
    song.info().setCopyright(vell::VLString(copyright));
    song.generateUUID();
    for (const auto& [target, lines] : sections) {
        auto section = std::make_unique<cantica::SongSection>();
        section->target(target);
        for (const char* text : lines) {
            auto line = std::make_unique<cantica::SongLine>();
            line->setText(vell::VLString(text));
            section->addLine(std::move(line));
        }
        song.addSection(std::move(section));
    }
    song.generateSectionIDs();
    return cantica::SongRef(std::move(song));
}

// The application object's fake: records what is called and answers from settable state.
class FakePresenter : public presenter::IPresenter {
public:
    FakePresenter() : m_store(freshStore()), m_config(m_store.get()), m_fileTypes(*m_store), m_options(*m_store)
    {
        m_images.load([this](const vell::VLString& name) { return m_store->getResourceFile(name); });
    }

    void display(const presenter::DisplayObject&, presenter::RemoteDisplay*) override { calls.push_back("display"); }
    void onDisplayConnected(presenter::RemoteDisplay&) override { calls.push_back("onDisplayConnected"); }
    void notifyDisplayList(presenter::DisplayNotification what) override
    {
        calls.push_back("notify " + std::to_string(what));
    }
    void onKey(int key) override { calls.push_back("key " + std::to_string(key)); }
    void updateTitle() override { calls.push_back("updateTitle"); }
    int menuScope() const override { return m_scope; }
    void setMenuScope(int scope) override { m_scope = scope; }
    presenter::IPlaylistView* playlistView() const override { return nullptr; }
    presenter::ICurrentItemView* liveView() const override { return nullptr; }
    presenter::ISelectedItemView* selectedItemView() const override { return nullptr; }
    presenter::SelectionView* activeSelectionView() const override { return nullptr; }
    void setPlaylistView(presenter::IPlaylistView*) override {}
    void setLiveView(presenter::ICurrentItemView*) override {}
    void setSelectedItemView(presenter::ISelectedItemView*) override {}
    void setActiveSelectionView(presenter::SelectionView*) override {}
    presenter::DisplayConfig& displayConfig() override { return m_config; }
    const XImage* uiImage(int id) const override { return m_images.image(id); }
    const presenter::FileTypes& fileTypes() const override { return m_fileTypes; }
    presenter::Options& options() override { return m_options; }
    int mediaState() const override { return mediaStateValue; }
    bool slideShowOpen() const override { return slideShowOpenValue; }
    void addLeader(const Connection&) override { calls.push_back("addLeader"); }
    void removeLeader(const Connection&) override { calls.push_back("removeLeader"); }
    int askQuestion(const vell::VLString& text, const vell::VLString&, unsigned) override
    {
        calls.push_back("askQuestion");
        lastQuestion = text;
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        if (!answers.empty()) {
            const int next = answers.front();
            answers.erase(answers.begin());
            return next;
        }
        return answer;
    }
    bool editTextItem(presenter::PlaylistItem&) override
    {
        calls.push_back("editTextItem");
        return acceptTextItem;
    }
    void tell(const vell::VLString& text) override
    {
        calls.push_back("tell");
        lastNotice = text;
    }

    util::VLAppConfig& store() { return *m_store; }
    vell::VLString lastQuestion; // in the message box's HTML subset
    vell::VLString lastNotice;   // plain text

    std::vector<std::string> calls;
    int mediaStateValue = 0;
    bool slideShowOpenValue = false;
    int answer = 1;
    std::vector<int> answers;           // answered in turn before answer
    std::function<void()> whileAsked;   // happens while the next question is open, once
    bool acceptTextItem = false; // the text item dialog's OK

private:
    std::unique_ptr<util::VLAppConfig> m_store;
    presenter::DisplayConfig m_config;
    presenter::UIImages m_images;
    presenter::FileTypes m_fileTypes;
    presenter::Options m_options;
    int m_scope = 0;
};

} // namespace presentertest

#endif
