// Object stacks: pushing, popping and indexing, and the kind filter.
#include "engine/core/HObjectList.h"
#include "engine/core/HObjectStack.h"
#include "engine/core/HStandardFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HObjectStack, PushPopAndIndex)
{
    HObject a, b;
    HObjectStack stack(nullptr);
    EXPECT_EQ(stack.getNumItems(), 0);
    // An empty stack returns null from both pop and index. Pushing null is refused with 1 even
    // though this stack has no kind filter.
    EXPECT_EQ(stack.popObject(), nullptr);
    EXPECT_EQ(stack.getObjectAt(0), nullptr);
    EXPECT_EQ(stack.pushObject(nullptr), 1);
    EXPECT_EQ(stack.pushObject(&a), 0);
    EXPECT_EQ(stack.pushObject(&b), 0);
    EXPECT_EQ(stack.getNumItems(), 2);
    // Index 0 is the top, the object pushed last. A negative index also gives the top, and an
    // index past the bottom gives null.
    EXPECT_EQ(stack.getObjectAt(0), &b);
    EXPECT_EQ(stack.getObjectAt(-3), &b);
    EXPECT_EQ(stack.getObjectAt(1), &a);
    EXPECT_EQ(stack.getObjectAt(2), nullptr) << "past the bottom";
    EXPECT_EQ(stack.popObject(), &b);
    EXPECT_EQ(stack.popObject(), &a);
    EXPECT_EQ(stack.popObject(), nullptr);
}

TEST(HObjectStack, FilterRefusesOtherKinds)
{
    HObjectStack stack(&HFile::sm_classInfoHFile);
    HObject plain;
    HStandardFile file;
    // The filter works as a list's does: only an HFile or a subclass of it goes on the stack.
    EXPECT_EQ(stack.pushObject(&plain), 1);
    EXPECT_EQ(stack.pushObject(&file), 0);
    EXPECT_EQ(stack.getNumItems(), 1);
    stack.pushObject(&file); // left on the stack: its destructor frees the nodes
}

} // namespace
