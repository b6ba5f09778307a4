// The object model and the class registry.
#include "engine/core/HObject.h"
#include "engine/core/HObjectList.h"
#include "engine/core/HObjectListNode.h"
#include "engine/core/HObjectStack.h"
#include "engine/core/HStandardFile.h"
#include "engine/core/HUtil.h"

#include "tests/support/DiagnosticRecorder.h"

#include <gtest/gtest.h>

namespace {

TEST(HObject, InstanceNumbersIncreaseAndCopiesTakeAFreshOne)
{
    HObject a;
    HObject b;
    // Every object, copied or not, takes the next number from one counter, so c, built from a,
    // still follows b.
    EXPECT_EQ(b.getObjectInstance(), a.getObjectInstance() + 1);
    HObject c(a);
    EXPECT_EQ(c.getObjectInstance(), b.getObjectInstance() + 1);
    c.retain();
    HObject d;
    // c's count is 1 after retain, yet after the assignment d keeps its own count of 0 and its own
    // number.
    d = c;
    EXPECT_EQ(d.getRefCount(), 0) << "assignment copies neither identity nor count";
    EXPECT_NE(d.getObjectInstance(), c.getObjectInstance());
}

TEST(HObject, ReferenceCountIsAdvisory)
{
    HObject o;
    EXPECT_EQ(o.getRefCount(), 0);
    // Release below zero is not refused: the count just moves by one per call, down to -1 and back
    // up.
    o.release();
    EXPECT_EQ(o.getRefCount(), -1);
    o.retain();
    o.retain();
    EXPECT_EQ(o.getRefCount(), 1);
}

TEST(HObject, HashIsNameHashPlusInstance)
{
    HObjectList list(nullptr);
    // The class name's hash plus the instance number, so two lists of one class hash differently.
    EXPECT_EQ(list.getHash(), HUtil::s_hashString("HObjectList") + static_cast<uint32_t>(list.getObjectInstance()));
    HObjectList other(nullptr);
    EXPECT_NE(list.getHash(), other.getHash());
}

TEST(HObject, ToStringIsTheBoundedClassName)
{
    HObjectStack stack(nullptr);
    char buf[32];
    EXPECT_STREQ(stack.toString(buf, sizeof(buf)), "HObjectStack");
    // The name is cut to fit the buffer with its terminator: a size of 1 gives an empty string, a
    // size of 5 gives four characters.
    EXPECT_STREQ(stack.toString(buf, 1), "");
    EXPECT_STREQ(stack.toString(buf, 5), "HObj");
}

TEST(HObject, CloneIsNotImplemented)
{
    DiagnosticRecorder diagnostics;
    HObjectList list(nullptr);
    // The base clone returns null and reports the class's name once through the diagnostics.
    EXPECT_EQ(list.clone(), nullptr);
    EXPECT_EQ(diagnostics.count("HObjectList has not implemented clone()"), 1);
}

} // namespace
