// The containers (array, list, hash map, string arrays), their iterators and checked indexes.
#include <vellrt/vlarray.h>
#include <vellrt/vlhashmap.h>
#include <vellrt/vllist.h>
#include <vellrt/vlstringarray.h>
#include <vellrt/vlvector.h>

#include <gtest/gtest.h>

#include "vlstring_print.h"

using namespace vell;

// Exercises the containers through their public calls and compares the results with values worked
// out by hand. The tests share no container, so they can run in any order, but within a test each
// step builds on what the earlier calls left behind. Misuse is expected to throw a typed
// exception, while a lookup that finds nothing returns -1, false, a null pointer or a given
// default.
TEST(VLArray, ChecksEveryIndex)
{
    VLIntegerArray a(8);
    EXPECT_TRUE(a.isEmpty());
    a.add(10);
    a.add(30);
    a.insert(1, 20);
    // The array holds 10, 20, 30 here, so index 3 equals the size: inserting there is allowed and
    // appends.
    a.insert(3, 40);
    EXPECT_EQ(a.items(), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(a.remove(0), 10);
    EXPECT_TRUE(a.removeValue(40));
    EXPECT_FALSE(a.removeValue(99));
    EXPECT_EQ(a.indexOf(30), 1);
    EXPECT_EQ(a.indexOf(99), -1);

    // Two elements, 20 and 30, are left, so 2 is the first index past the end.
    for (int bad : {-1, 2, 1000}) {
        EXPECT_THROW(a.get(bad), VLIndexOutOfBoundsException) << bad;
        EXPECT_THROW(a[bad], VLIndexOutOfBoundsException) << bad;
        EXPECT_THROW(a.set(bad, 0), VLIndexOutOfBoundsException) << bad;
        EXPECT_THROW(a.remove(bad), VLIndexOutOfBoundsException) << bad;
    }
    // With two elements, index 2 would still append; 3 is the first position insert must refuse.
    EXPECT_THROW(a.insert(3, 0), VLIndexOutOfBoundsException);
    EXPECT_EQ(a.items(), (std::vector<int>{20, 30})); // failed calls changed nothing

    VLVector<int> empty;
    EXPECT_THROW(empty.first(), VLNoSuchElementException);
}

TEST(VLArray, ExceptionCarriesWhereAndWhy)
{
    // Set before the throw because the exception takes its status from the last error.
    vl_status_setLastError(VL_STATUS_NOT_FOUND);
    try {
        VLIntegerArray().get(5);
        FAIL() << "no exception";
    } catch (const VLException& e) {
        EXPECT_STREQ(e.typeName(), "VLIndexOutOfBoundsException");
        EXPECT_EQ(e.status(), VL_STATUS_NOT_FOUND);
        EXPECT_GT(e.line(), 0);
        // The throw happens inside the header's index check, so that is the file recorded, not
        // this one.
        EXPECT_NE(std::string(e.file()).find("vlarray.h"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("index 5"), std::string::npos);
    }
    // Clears the status set above so that it does not carry over into later code on this thread.
    vl_status_setLastError(VL_STATUS_SUCCESS);
    try {
        VL_THROW(VLIllegalStateException, "follower destroyed");
    } catch (const VLException& e) {
        EXPECT_STREQ(e.typeName(), "VLIllegalStateException");
        EXPECT_EQ(e.text(), "follower destroyed");
        EXPECT_NE(std::string(e.file()).find("vlarray_test.cpp"), std::string::npos);
    }
}

TEST(VLList, TakesFromBothEnds)
{
    VLList<const char*> list;
    list.addLast("b");
    list.addFirst("a");
    list.addLast("c");
    EXPECT_STREQ(list.getFirst(), "a");
    EXPECT_STREQ(list.getLast(), "c");
    EXPECT_STREQ(list.removeFirst(), "a");
    EXPECT_STREQ(list.removeLast(), "c");
    EXPECT_STREQ(list.removeLast(), "b");
    EXPECT_THROW(list.removeFirst(), VLNoSuchElementException);
    EXPECT_THROW(list.getLast(), VLNoSuchElementException);
}

TEST(VLIterator, WalksInOrderThenThrows)
{
    VLList<int> list{1, 2, 3};
    VLIterator<int> it = list.iterator();
    std::vector<int> seen;
    while (it.hasNext())
        seen.push_back(it.next());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_THROW(it.next(), VLNoSuchElementException);
    // A reset makes the exhausted iterator start again at the first element.
    it.reset();
    EXPECT_EQ(it.next(), 1);
    VLIterator<int> none;
    EXPECT_FALSE(none.hasNext());
}

TEST(VLHashMap, PutsGetsAndRemoves)
{
    VLHashMap<VLString, int> map(23, 0.75);
    map.put("title", 1);
    map.put("title", 2);
    map.put("author", 3);
    EXPECT_EQ(map.size(), 2);
    int value = 0;
    EXPECT_TRUE(map.get("title", value));
    EXPECT_EQ(value, 2);
    // A failed get leaves the output alone, so value still holds 2 from the call before.
    EXPECT_FALSE(map.get("key", value));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(map.find("key"), nullptr);
    EXPECT_THROW(map.getValue("key"), VLNoSuchElementException);
    // The keys "0" to "199" join "title" and "author", giving 202 entries.
    for (int i = 0; i < 200; ++i) // grows past its first bucket count
        map.put(VLString::number(i), i);
    EXPECT_EQ(*map.find("150"), 150);
    EXPECT_TRUE(map.remove("title"));
    EXPECT_FALSE(map.remove("title"));

    int keys = 0;
    // Calling next() as the loop step advances the iterator; the key it returns is not needed.
    for (VLIterator<VLString> it = map.keys(); it.hasNext(); it.next())
        ++keys;
    // Both sides are 201: the 202 entries less "title".
    EXPECT_EQ(keys, map.size());
}

TEST(VLStringArray, JoinsFindsAndSorts)
{
    VLStringArray a{VLString("beta"), VLString("Alpha"), VLString("gamma")};
    EXPECT_EQ(a.join(", "), VLString("beta, Alpha, gamma"));
    EXPECT_EQ(a.indexOf("alpha"), -1);
    EXPECT_EQ(a.indexOf("alpha", false), 1);
    a.sort(false);
    EXPECT_EQ(a.join(" "), VLString("Alpha beta gamma"));
    a.sort();
    EXPECT_EQ(a.join(" "), VLString("Alpha beta gamma"));
    EXPECT_EQ(VLStringArray().join(","), VLString());
}

TEST(VLStringAssocArray, KeepsFirstSetOrder)
{
    VLStringAssocArray map;
    map.set("title", "Be Thou My Vision");
    map.set("author", "unknown");
    // Setting an existing key replaces its value but keeps its place, so "title" stays ahead of
    // "author".
    map.set("title", "Be Thou my Vision");
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.keys().join(","), VLString("title,author"));
    EXPECT_EQ(map.get("title"), VLString("Be Thou my Vision"));
    EXPECT_EQ(map.get("key", "C"), VLString("C"));
    VLString out("untouched");
    // Keys are matched with case, so "Title" is not found and out keeps its text.
    EXPECT_FALSE(map.get("Title", out));
    EXPECT_EQ(out, VLString("untouched"));
    EXPECT_TRUE(map.remove("title"));
    // Removing "title" moves "author" from index 1 to 0, which leaves index 1 out of range.
    EXPECT_EQ(map.entry(0).first, VLString("author"));
    EXPECT_THROW(map.entry(1), VLIndexOutOfBoundsException);
}
