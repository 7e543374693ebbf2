/* The application object's tests: a private program folder (its product file names a registry
 * root of its own, so no two fixtures share settings), a private home, the recording dialogs,
 * and recording fakes of the playlist and live views. */
#ifndef PRESENTER_TESTS_APP_FIXTURE_H
#define PRESENTER_TESTS_APP_FIXTURE_H

#include "presentertestsupport.h"

#include <Presenter/app/presenter.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/viewcontracts.h>
#include <Presenter/workers/advertlistener.h>

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>

#include <desktop/offscreenapp.h>
#include <desktop/wintypes.h>
#include <vellrt/vlconfigfile.h>
#include <vellrt/vlvalue.h>

#include <QTemporaryDir>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace presentertest {

// Every dialog recorded; answers queued by the test (Cancel when none is queued).
class RecordingDialogs : public presenter::PresenterDialogs {
public:
    struct Script {
        std::vector<std::string> shown; // "message: ..." and the names of the dialogs opened
        std::deque<presenter::AlertRequest> alerts;
        std::deque<int> listChoices;
        std::vector<std::vector<std::string>> listRows;
        std::deque<::DisplayTransition> transitions;
        std::deque<presenter::BackgroundChoice> backgrounds;
        std::vector<presenter::BackgroundChoice> offered; // what each background dialog started from
        std::deque<::DisplayFont> fonts;
        std::vector<std::string> questions; // the text of each question asked
        std::vector<unsigned> questionFlags; // and its message-box flags
        std::deque<int> answers;            // message-box result ids; IDCANCEL when none is queued
        // The text item dialog's edit of its copy, true for OK; Cancel when empty.
        std::function<bool(presenter::PlaylistItem&)> editText;
        // What happens while a transition, font or background dialog is open (its event loop).
        std::function<void()> whileOpen;
    };

    explicit RecordingDialogs(Script& script) : m_script(script) {}

    void showMessage(const vell::VLString& text, unsigned, QWidget*) override
    {
        m_script.shown.push_back("message: " + text.toUtf8());
    }
    int askQuestion(const vell::VLString& text, const vell::VLString&, unsigned flags, QWidget*) override
    {
        m_script.questions.push_back(text.toUtf8());
        m_script.questionFlags.push_back(flags);
        if (m_script.answers.empty())
            return IDCANCEL;
        const int answer = m_script.answers.front();
        m_script.answers.pop_front();
        return answer;
    }
    bool alert(presenter::AlertRequest& request, QWidget*) override
    {
        m_script.shown.push_back("alert");
        if (m_script.alerts.empty())
            return false;
        request = m_script.alerts.front();
        m_script.alerts.pop_front();
        return true;
    }
    bool selectFromList(const vell::VLString&, const vell::VLStringArray&, const vell::VLStringArray& rows, int& index,
                        QWidget*) override
    {
        m_script.shown.push_back("list");
        std::vector<std::string> copy;
        for (int i = 0; i < rows.size(); ++i)
            copy.push_back(rows[i].toUtf8());
        m_script.listRows.push_back(copy);
        if (m_script.listChoices.empty())
            return false;
        index = m_script.listChoices.front();
        m_script.listChoices.pop_front();
        return true;
    }
    bool editTransition(::DisplayTransition& transition, QWidget*) override
    {
        m_script.shown.push_back("transition");
        whileOpen();
        if (m_script.transitions.empty())
            return false;
        transition = m_script.transitions.front();
        m_script.transitions.pop_front();
        return true;
    }
    bool editTextItem(presenter::PlaylistItem& item, QWidget*) override
    {
        m_script.shown.push_back("edit " + item.title().toUtf8());
        return m_script.editText && m_script.editText(item);
    }
    bool editFont(::DisplayFont& font, QWidget*) override
    {
        m_script.shown.push_back("font");
        whileOpen();
        if (m_script.fonts.empty())
            return false;
        font = m_script.fonts.front();
        m_script.fonts.pop_front();
        return true;
    }
    bool background(presenter::BackgroundChoice& choice, QWidget*) override
    {
        m_script.shown.push_back("background");
        m_script.offered.push_back(choice);
        whileOpen();
        if (m_script.backgrounds.empty())
            return false;
        choice = m_script.backgrounds.front();
        m_script.backgrounds.pop_front();
        return true;
    }
    bool options(QWidget*) override
    {
        m_script.shown.push_back("options");
        return false;
    }

private:
    void whileOpen() const
    {
        if (m_script.whileOpen)
            m_script.whileOpen();
    }

    Script& m_script;
};

// The playlist view's fake: records the leader-driven calls with the song's title.
class RecordingPlaylistView : public presenter::IPlaylistView {
public:
    void updateControls() override { calls.push_back("updateControls"); }
    presenter::PlaylistItemRef selectedItem() const override { return selected; }
    presenter::PlaylistItemRef contextItem() const override { return context; }
    void clearSelection() override {}
    void select(int index, presenter::GoLive) override { calls.push_back("select " + std::to_string(index)); }
    void goLive(presenter::LeaderRow) override { calls.push_back("goLive"); }
    void markLeaderItem(const cantica::SongRef& song, presenter::LeaderRefresh) override
    {
        calls.push_back("mark " + title(song));
    }
    void addSong(const cantica::SongRef&, presenter::AddedRow) override {}
    void addItem(presenter::PlaylistItemRef, presenter::AddedRow) override { calls.push_back("addItem"); }
    void addCopy(const presenter::PlaylistItem&, presenter::AddedRow) override {}
    void autosave() override { calls.push_back("autosave"); }
    void addLeaderSong(const cantica::SongRef& song, presenter::LeaderRefresh) override
    {
        calls.push_back("add " + title(song));
        held.push_back(song);
    }
    void removeLeaderSong(const cantica::SongRef& song, presenter::LeaderRefresh) override
    {
        calls.push_back("remove " + title(song));
    }
    void replaceLeaderSong(const cantica::SongRef& song, presenter::LeaderRefresh) override
    {
        calls.push_back("replace " + title(song));
    }
    void syncLeaderItems(presenter::LeaderRefresh) override { calls.push_back("sync"); }
    void runCommand(int id) override { calls.push_back("run " + std::to_string(id)); }
    void repaint() override {}

    static std::string title(const cantica::SongRef& song) { return song ? song->info().title().toUtf8() : "-"; }

    std::vector<std::string> calls;
    std::vector<cantica::SongRef> held; // what the items would hold
    presenter::PlaylistItemRef selected;
    presenter::PlaylistItemRef context;
};

class RecordingLiveView : public presenter::ICurrentItemView {
public:
    void setItem(const presenter::PlaylistItem&) override {}
    void selectSection(int index, presenter::RemoteDisplay* display) override
    {
        calls.push_back("section " + std::to_string(index) + (display ? " one" : " all"));
    }
    void nextSection(presenter::RemoteDisplay*) override { calls.push_back("next"); }
    void previousSection(presenter::RemoteDisplay*) override { calls.push_back("previous"); }
    cantica::SongRef liveSong() const override { return song; }
    void markLeaderSection(int section) override { calls.push_back("leader section " + std::to_string(section)); }
    void repaint() override {}

    std::vector<std::string> calls;
    cantica::SongRef song;
};

class AppFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        desktop::ensureOffscreenApplication();
        ASSERT_TRUE(m_home.isValid());
        for (const auto& [name, relative] :
             {std::pair{"HOME", "home"}, std::pair{"XDG_DOCUMENTS_DIR", "home/Documents"},
              std::pair{"XDG_DATA_HOME", "home/.local/share"}, std::pair{"XDG_CONFIG_HOME", "home/.config"},
              std::pair{"TMPDIR", "tmp"}, std::pair{"XDG_RUNTIME_DIR", "run"}}) {
            const char* old = std::getenv(name);
            m_savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            const std::string path = path_(relative);
            std::filesystem::create_directories(path);
            ::setenv(name, path.c_str(), 1);
        }
        // The runtime folder is the user's alone, as a session makes it; there the Presenter keeps
        // its one instance, apart from every other test's.
        std::filesystem::permissions(path_("run"), std::filesystem::perms::owner_all);
        makeProgramFolder();
    }

    void TearDown() override
    {
        app.reset();
        config.reset();
        for (const auto& [name, value] : m_savedEnv) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // The program folder with its product file and the Presenter's pictures beside it.
    void makeProgramFolder()
    {
        static int counter = 0;
        const std::string bin = path_("bin");
        std::filesystem::create_directories(bin);
        vell::VLConfigFile product;
        product.append("PRODUCT_NAME", vell::VLValue(vell::VLString("Lyrana")));
        product.append("PRODUCT_REGISTRY_NAME", vell::VLValue(vell::VLString(
                                                    "PresenterAppTest" + std::to_string(::getpid()) + "x" +
                                                    std::to_string(++counter))));
        ASSERT_EQ(product.save(vell::VLString(bin + "/product.bcf")), VL_STATUS_SUCCESS);
        std::error_code ignored;
        std::filesystem::create_directory_symlink(std::string(PRESENTER_PROGRAM_DIR) + "/resources", bin + "/resources",
                                                  ignored);
    }

    // Which dialogs the application object opens: the recording ones, or the toolkit's.
    enum class Dialogs { Recording, Desktop };

    // A new configuration and application object (the previous ones go first).
    presenter::Presenter& build(Dialogs dialogs = Dialogs::Recording)
    {
        app.reset();
        config = std::make_unique<cantica::SongConfig>(vell::VLString(path_("bin")), m_module);
        // Discovery at a port where nothing listens: no test talks to a real service.
        config->setRegistryInteger(vell::VLString("presenter/options"),
                                   vell::VLString(presenter::AdvertListener::kPortSetting), 1);
        std::unique_ptr<presenter::PresenterDialogs> opened;
        if (dialogs == Dialogs::Desktop)
            opened = std::make_unique<presenter::DesktopDialogs>(*config);
        else
            opened = std::make_unique<RecordingDialogs>(script);
        app = std::make_unique<presenter::Presenter>(*config, std::move(opened));
        m_noticesRead = 0;
        return *app;
    }

    // build(), then the whole start-up.
    presenter::Presenter& start()
    {
        presenter::Presenter& made = build();
        EXPECT_TRUE(made.InitInstance()) << made.failure().toUtf8();
        return made;
    }

    std::string path_(const char* relative) const { return m_home.filePath(QString::fromUtf8(relative)).toStdString(); }

    // The notices the application told since the last call, oldest first, as the notice area
    // words them.
    std::vector<std::string> newNotices()
    {
        std::vector<std::string> told;
        const std::vector<presenter::Notice> kept = app->notices().recent();
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            if (it->id > m_noticesRead) {
                told.push_back(it->describe().toUtf8());
                m_noticesRead = it->id;
            }
        }
        return told;
    }

    RecordingDialogs::Script script;
    std::unique_ptr<cantica::SongConfig> config;
    std::unique_ptr<presenter::Presenter> app;

private:
    QTemporaryDir m_home;
    cantica::Cantica m_module;
    uint64_t m_noticesRead = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnv;
};

} // namespace presentertest

#endif
