// Shared songs: holders that keep one song and let it go in either order, copy on write, a
// display thread reading while the owner edits, and the weak link to a song book.
#include <Cantica/enumnames.h>
#include <Cantica/songbook.h>
#include <Cantica/songref.h>

#include "printers.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace cantica;

using vell::VLString;

namespace {

Song twoSectionSong(const VLString& title)
{
    Song song;
    song.info().setTitle(title);
    for (int type : {kSectionVerse, kSectionChorus}) {
        auto section = std::make_unique<SongSection>(type);
        auto line = std::make_unique<SongLine>();
        line->setText("Line of " + title);
        line->addChord(SongChord("G", 0));
        section->addLine(std::move(line));
        song.addSection(std::move(section));
    }
    song.generateSectionIDs();
    return song;
}

// A one-slot mailbox between two threads; waits without a time limit of its own, as a test
// runner's timeout ends a hung test.
template <class T>
class Mailbox {
public:
    void put(T value)
    {
        {
            std::lock_guard lock(m_mutex);
            m_value = std::move(value);
        }
        m_ready.notify_all();
    }
    T take()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_value.has_value(); });
        T value = std::move(*m_value);
        m_value.reset();
        return value;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::optional<T> m_value;
};

} // namespace

// The song database and a playlist item hold one song; either may let it go first, and the
// other still reads the whole song (AddressSanitizer reports any use of a freed one, and the
// leak check a song that the last holder did not free).
TEST(SongRefTest, SongOutlivesWhicheverHolderLetsGoFirst)
{
    for (const bool databaseFirst : {true, false}) {
        SCOPED_TRACE(databaseFirst ? "database lets go first" : "playlist item lets go first");
        std::vector<SongRef> database;
        database.emplace_back(twoSectionSong("Grace"));
        struct PlaylistItem {
            SongRef song;
        } item{database.front()};
        EXPECT_EQ(item.song, database.front());
        EXPECT_EQ(item.song.useCount(), 2);

        if (databaseFirst)
            database.clear();
        else
            item.song.reset();
        const SongRef& left = databaseFirst ? item.song : database.front();
        ASSERT_TRUE(left);
        EXPECT_EQ(left.useCount(), 1);
        EXPECT_EQ(left->info().title(), VLString("Grace"));
        EXPECT_EQ(left->getSection(1)->getLine(0)->text(), VLString("Line of Grace"));
        EXPECT_EQ(left->toString(), VLString("Line of Grace\n\nLine of Grace\n"));
    }
}

TEST(SongRefTest, EditCopiesOnlyWhileOthersHoldTheSong)
{
    Song song = twoSectionSong("Grace");
    song.setLocalSequence("C1,V1");
    const auto book = std::make_shared<const SongBook>();
    song.setBook(book, 7);
    SongRef owner(std::move(song));
    EXPECT_EQ(owner->localSequence(), VLString("C1,V1"));

    const Song* alone = owner.get();
    owner.edit().info().setAuthor("J. Newton");
    EXPECT_EQ(owner.get(), alone) << "a song held once is edited in place";

    const SongRef display = owner;
    Song& edited = owner.edit();
    edited.info().setTitle("Amazing Grace");
    edited.getSection(0)->getLine(0)->getChord(0)->transpose(2);
    EXPECT_NE(owner, display);
    EXPECT_EQ(display.get(), alone);
    EXPECT_EQ(display->info().title(), VLString("Grace"));
    EXPECT_EQ(display->getSection(0)->getLine(0)->getChord(0)->toString(), VLString("G"));
    EXPECT_EQ(owner->getSection(0)->getLine(0)->getChord(0)->toString(), VLString("A"));
    // The copy stands in for the same song: its own sequence and book link stay.
    EXPECT_EQ(owner->localSequence(), VLString("C1,V1"));
    EXPECT_EQ(owner->book(), book);
    EXPECT_EQ(owner->numberInBook(), 7);
    EXPECT_EQ(owner.useCount(), 1);
    EXPECT_EQ(display.useCount(), 1);

    SongRef none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.useCount(), 0);
    EXPECT_EQ(none.edit().getSectionCount(), 0);
    EXPECT_TRUE(none);
}

// A display thread keeps the song it was handed while the window thread edits its own
// reference and lets go; either thread may release the last reference.
TEST(SongRefTest, DisplayThreadReadsWhileOwnerEditsAndLetsGo)
{
    for (const bool displayLast : {true, false}) {
        SCOPED_TRACE(displayLast ? "display thread lets go last" : "window thread lets go last");
        Mailbox<SongRef> toDisplay;
        Mailbox<int> ownerDone;
        Mailbox<VLString> shown;
        SongRef owner(twoSectionSong("Grace"));

        std::thread display([&] {
            SongRef song = toDisplay.take();
            VLString text;
            for (int round = 0; round < 200; ++round)
                text = song->info().title() + ":" + song->toString() + song->getSequence();
            if (displayLast)
                ownerDone.take();
            song.reset();
            shown.put(text);
        });

        toDisplay.put(owner);
        for (int round = 0; round < 200; ++round)
            owner.edit().getSection(0)->getLine(0)->setText("Edited " + VLString::number(round));
        owner.edit().info().setTitle("Changed");
        if (displayLast)
            owner.reset();
        ownerDone.put(1);
        const VLString text = shown.take();
        display.join();
        EXPECT_EQ(text, VLString("Grace:Line of Grace\n\nLine of Grace\nV1,C1"));
        if (!displayLast) {
            EXPECT_EQ(owner->info().title(), VLString("Changed"));
        }
    }
}

TEST(SongBookLinkTest, RemovedBookLeavesNoDanglingLink)
{
    auto book = std::make_shared<SongBook>();
    Song song;
    song.setBook(book, 12);
    const Song copy = song;
    EXPECT_EQ(song.book(), book);
    EXPECT_TRUE(copy.isInBook());
    EXPECT_EQ(copy.numberInBook(), 12);

    book.reset();
    for (const Song* held : {static_cast<const Song*>(&song), &copy}) {
        EXPECT_EQ(held->book(), nullptr);
        EXPECT_FALSE(held->isInBook());
        EXPECT_EQ(held->numberInBook(), 0);
    }

    song.setBook(nullptr, 3);
    EXPECT_EQ(song.numberInBook(), 0);
}
