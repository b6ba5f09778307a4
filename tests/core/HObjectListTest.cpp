// Object lists and stacks.
#include "engine/core/HObjectList.h"
#include "engine/core/HObjectStack.h"
#include "engine/core/HStandardFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the list's contents head to tail through next(), stopping at the null it returns past
// the tail.
std::vector<HObject*> forward(const HObjectList& list)
{
    std::vector<HObject*> out;
    for (HContainerNode* n = list.beginIteration(); n; n = list.next(n))
        out.push_back(static_cast<HObject*>(n->getNodeContents()));
    return out;
}

// The same walk from tail to head through prev(), which checks the back links.
std::vector<HObject*> backward(const HObjectList& list)
{
    std::vector<HObject*> out;
    for (HContainerNode* n = list.beginReverseIteration(); n; n = list.prev(n))
        out.push_back(static_cast<HObject*>(n->getNodeContents()));
    return out;
}

TEST(HObjectList, PrependAndAppendOrder)
{
    HObject a, b, c;
    HObjectList pre(nullptr);
    // Each insert returns 0 on success. Prepending puts every new object at the head, so forward
    // order is the reverse of insertion.
    for (HObject* o : {&a, &b, &c})
        EXPECT_EQ(pre.prependObject(o), 0);
    EXPECT_EQ(forward(pre), (std::vector<HObject*>{&c, &b, &a}));
    EXPECT_EQ(backward(pre), (std::vector<HObject*>{&a, &b, &c}));

    HObjectList app(nullptr);
    for (HObject* o : {&a, &b, &c})
        EXPECT_EQ(app.appendObject(o), 0);
    EXPECT_EQ(forward(app), (std::vector<HObject*>{&a, &b, &c}));
    EXPECT_EQ(backward(app), (std::vector<HObject*>{&c, &b, &a}));
}

TEST(HObjectList, EmptyListIteratesNothing)
{
    HObjectList list(nullptr);
    EXPECT_EQ(list.beginIteration(), nullptr);
    EXPECT_EQ(list.beginReverseIteration(), nullptr);
    EXPECT_EQ(list.next(nullptr), nullptr);
    EXPECT_EQ(list.prev(nullptr), nullptr);
}

TEST(HObjectList, FilterRefusesOtherKindsAndNull)
{
    // A list given a class record accepts only objects of that kind or a subclass. A plain HObject
    // and null are refused with 1 and leave the list unchanged, while a list with no record stores
    // null like any other object.
    HObjectList files(&HFile::sm_classInfoHFile);
    HStandardFile file;
    HObject plain;
    EXPECT_EQ(files.prependObject(&file), 0);
    EXPECT_EQ(files.prependObject(&plain), 1);
    EXPECT_EQ(files.prependObject(nullptr), 1);
    EXPECT_EQ(files.appendObject(nullptr), 1);
    EXPECT_EQ(forward(files), (std::vector<HObject*>{&file}));

    HObjectList any(nullptr);
    EXPECT_EQ(any.prependObject(nullptr), 0);
    EXPECT_EQ(any.appendObject(&plain), 0);
    EXPECT_EQ(forward(any), (std::vector<HObject*>{nullptr, &plain}));
}

TEST(HObjectList, RemoveTakesTheOccurrenceNearestTheHead)
{
    HObject a, b;
    HObjectList list(nullptr);
    list.appendObject(&a);
    list.appendObject(&b);
    list.appendObject(&a);
    // Only the a nearest the head is removed, and the call returns the node that followed it.
    // Removing the a at the tail returns null, since nothing follows it, and so does removing an
    // object not in the list.
    HContainerNode* after = list.removeObject(&a);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getNodeContents(), &b);
    EXPECT_EQ(forward(list), (std::vector<HObject*>{&b, &a}));
    EXPECT_EQ(list.removeObject(&a), nullptr) << "removing the last node returns null";
    HObject stranger;
    EXPECT_EQ(list.removeObject(&stranger), nullptr);
    EXPECT_EQ(forward(list), (std::vector<HObject*>{&b}));
}

TEST(HObjectList, RemovalWhileIterating)
{
    HObject objs[5];
    HObjectList list(nullptr);
    for (HObject& o : objs)
        list.appendObject(&o);
    // Remove every other object, continuing from the node removeObject returns.
    int i = 0;
    // removeObject already returns the next node, so each branch moves n on exactly once. Trace:
    // remove 0 to reach 1, next to 2, remove to 3, next to 4, remove to null.
    for (HContainerNode* n = list.beginIteration(); n; ++i) {
        if (i % 2 == 0)
            n = list.removeObject(static_cast<HObject*>(n->getNodeContents()));
        else
            n = list.next(n);
    }
    EXPECT_EQ(forward(list), (std::vector<HObject*>{&objs[1], &objs[3]}));
    // Walking backward too shows the back links were joined around each removed node.
    EXPECT_EQ(backward(list), (std::vector<HObject*>{&objs[3], &objs[1]}));
}

TEST(HObjectList, DestroyEmptiesTheListAndLeavesTheObjects)
{
    HObject a;
    HObjectList list(nullptr);
    list.appendObject(&a);
    list.appendObject(&a);
    // The list held a twice. Afterwards the list is empty, a's count is back at 0 and a itself is
    // still usable.
    list.destroyObjectList();
    EXPECT_EQ(list.beginIteration(), nullptr);
    EXPECT_EQ(a.getRefCount(), 0);
    // A list destroyed while it still holds nodes frees them (checked by ASan).
    HObjectList* full = new HObjectList(nullptr);
    full->appendObject(&a);
    delete full;
}

} // namespace
