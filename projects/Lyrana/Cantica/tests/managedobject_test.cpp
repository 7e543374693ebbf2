// Managed objects: the reference table (counts, list order, deletion at the last remove, an
// object removed without being added), destructors under the manager's lock, and two threads
// taking and giving back references to the same objects at once.
#include <Cantica/managedobject.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

using cantica::ManagedObject;
using cantica::ManagedObjectManager;

namespace {

// Writes its name into the log when it is deleted, and whether the manager's lock was held.
class LoggedObject : public ManagedObject {
public:
    LoggedObject(std::string name, std::vector<std::string>& log, ManagedObjectManager& manager)
        : m_name(std::move(name)), m_log(log), m_manager(manager)
    {
    }
    ~LoggedObject() override { m_log.push_back(m_name + (m_manager.hasLock() ? "" : " (unlocked)")); }
    using ManagedObject::refCount;
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    ManagedObjectManager& m_manager;
};

std::string listedNames(ManagedObjectManager& manager)
{
    std::string names;
    for (const ManagedObject* object : manager.objects())
        names += static_cast<const LoggedObject*>(object)->name();
    return names;
}

// Each step is "+X" (add X) or "-X" (remove X); after it the list, the manager's count and the
// deletion log must be as given.
struct Step {
    const char* op;
    const char* listed;
    std::vector<std::string> deleted;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(ManagedObjectManager, ReferenceTable)
{
    const Case cases[] = {
        {"twice added, deleted at the second remove",
         {{"+A", "A", {}}, {"+A", "A", {}}, {"-A", "A", {}}, {"-A", "", {"A"}}}},
        {"removing the middle joins its neighbours",
         {{"+A", "A", {}}, {"+B", "AB", {}}, {"+C", "ABC", {}}, {"-B", "AC", {"B"}},
          {"+D", "ACD", {"B"}}, {"-A", "CD", {"B", "A"}}, {"-D", "C", {"B", "A", "D"}},
          {"-C", "", {"B", "A", "D", "C"}}}},
        // The count stays at the listed objects: before the mend it fell below them.
        {"an object never added is deleted and leaves the list alone",
         {{"+A", "A", {}}, {"-B", "A", {"B"}}, {"+C", "AC", {"B"}}, {"-A", "C", {"B", "A"}},
          {"-C", "", {"B", "A", "C"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagedObjectManager manager;
        std::vector<std::string> log;
        std::map<char, LoggedObject*> objects;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.op);
            const char id = step.op[1];
            if (!objects.count(id) || objects[id] == nullptr)
                objects[id] = new LoggedObject(std::string(1, id), log, manager);
            if (step.op[0] == '+') {
                EXPECT_EQ(manager.add(objects[id]), objects[id]);
            } else {
                const bool last = objects[id]->refCount() <= 1;
                manager.remove(objects[id]);
                if (last)
                    objects[id] = nullptr;
            }
            EXPECT_EQ(listedNames(manager), step.listed);
            EXPECT_EQ(manager.count(), static_cast<int>(std::string(step.listed).size()));
            EXPECT_EQ(log, step.deleted);
        }
    }
}

TEST(ManagedObjectManager, IgnoresNullAndCopiesStartUnlisted)
{
    ManagedObjectManager manager;
    std::vector<std::string> log;
    EXPECT_EQ(manager.add(static_cast<ManagedObject*>(nullptr)), nullptr);
    manager.remove(nullptr);
    EXPECT_EQ(manager.count(), 0);

    auto* original = manager.add(new LoggedObject("A", log, manager));
    manager.add(original);
    auto* copy = new LoggedObject(*original);
    EXPECT_EQ(copy->refCount(), 0);
    manager.add(copy);
    EXPECT_EQ(copy->refCount(), 1);
    EXPECT_EQ(manager.count(), 2);
    manager.remove(copy);
    EXPECT_EQ(listedNames(manager), "A");
    EXPECT_EQ(original->refCount(), 2);
    manager.remove(original);
    manager.remove(original);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));
}

// Two threads share a set of objects, each holding one reference to every object for a while
// and giving it back, while a third reference keeps the objects alive until the end.
TEST(ManagedObjectManager, TwoThreadsAddAndRemoveAtOnce)
{
    ManagedObjectManager manager;
    std::vector<std::string> log; // written only under the manager's lock
    constexpr int kObjects = 64;
    constexpr int kRounds = 200;
    std::vector<LoggedObject*> shared;
    for (int i = 0; i < kObjects; ++i)
        shared.push_back(manager.add(new LoggedObject("shared", log, manager)));

    std::atomic<bool> go{false};
    auto worker = [&](const std::string& name) {
        while (!go.load())
            std::this_thread::yield();
        for (int round = 0; round < kRounds; ++round) {
            for (LoggedObject* object : shared)
                manager.add(object);
            auto* own = manager.add(new LoggedObject(name, log, manager));
            for (LoggedObject* object : shared)
                manager.remove(object);
            manager.remove(own);
        }
    };
    std::thread first(worker, "first");
    std::thread second(worker, "second");
    go = true;
    first.join();
    second.join();

    EXPECT_EQ(manager.count(), kObjects);
    for (LoggedObject* object : shared)
        EXPECT_EQ(object->refCount(), 1);
    std::map<std::string, int> deletions;
    for (const std::string& entry : log)
        ++deletions[entry];
    EXPECT_EQ(deletions, (std::map<std::string, int>{{"first", kRounds}, {"second", kRounds}}));

    for (LoggedObject* object : shared)
        manager.remove(object);
    EXPECT_EQ(manager.count(), 0);
    EXPECT_EQ(log.size(), static_cast<std::size_t>(2 * kRounds + kObjects));
}

TEST(ManagedObjectManager, GlobalManagerDeletesTheLastReference)
{
    std::vector<std::string> log;
    const int before = cantica::theObjMgr.count();
    auto* object = cantica::theObjMgr.add(new LoggedObject("A", log, cantica::theObjMgr));
    EXPECT_EQ(cantica::theObjMgr.count(), before + 1);
    cantica::theObjMgr.remove(object);
    EXPECT_EQ(cantica::theObjMgr.count(), before);
    EXPECT_EQ(log, std::vector<std::string>{"A"});
}

} // namespace
