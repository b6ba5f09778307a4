// The layouts' catalogue (game/LayoutCatalogue.h) against what is written of
// it elsewhere: the README's table of layouts names every layout of the
// catalogue, in its order, by title and file; and each layout's numbered
// art is its own.
#include "game/LayoutCatalogue.h"
#include "tests/support/ReadmeTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(LayoutCatalogueTest, TheReadmesTableListsEveryLayoutInTheCataloguesOrder)
{
    const std::string readme = readReadme();
    ASSERT_FALSE(readme.empty());
    const std::vector<TableRow> rows = readmeTable(readme, "layout");
    ASSERT_EQ(int32_t(rows.size()), catalogue::kLayoutCount) << "a layout's row missing from the README, or one too many";
    for (int32_t i = 0; i < catalogue::kLayoutCount; ++i) {
        SCOPED_TRACE(catalogue::kLayouts[i].file);
        ASSERT_GE(rows[size_t(i)].size(), size_t(2));
        EXPECT_EQ(rows[size_t(i)][0], catalogue::kLayouts[i].title);
        EXPECT_EQ(rows[size_t(i)][1], catalogue::kLayouts[i].file);
    }
}

TEST(LayoutCatalogueTest, EveryLayoutHasFileTitlePreviewAndTitleArtOfItsOwn)
{
    std::set<std::string> names;
    for (int32_t i = 0; i < catalogue::kLayoutCount; ++i) {
        const std::string number = std::to_string(i + 1);
        EXPECT_EQ(catalogue::layoutPreviewArt(i), "art/preview_layout_" + number + ".jpg");
        EXPECT_EQ(catalogue::layoutTitleArt(i), "art/title_layout_" + number + ".tga");
        for (const char* name : {catalogue::kLayouts[i].file, catalogue::kLayouts[i].title})
            EXPECT_TRUE(names.insert(name).second) << name << " twice";
    }
}

} // namespace
