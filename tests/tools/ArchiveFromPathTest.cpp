// The generated resource archive opened by the engine's ZIP file system from
// its path, as the game opens it, reading as the memory copy does.
#include "engine/core/HFile.h"
#include "engine/core/HZIPFileSystem.h"
#include "engine/media/HImage.h"
#include "engine/media/HImageLoaderProxy.h"
#include "tests/tools/ArchiveReader.h"
#include "tools/mkarchive/Manifest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace mkarchive;

namespace {

TEST(ArchiveFromPath, OpensLikeTheMemoryCopy)
{
    HZIPFileSystem fs;
    ASSERT_TRUE(fs.initFileSystem(buildArchivePath().c_str()));
    HFile* f = fs.openFileForRead("config.txt");
    ASSERT_NE(f, nullptr);
    std::string text(static_cast<size_t>(f->length()), '\0');
    EXPECT_EQ(f->read(text.data(), f->length()), f->length());
    f->close();
    EXPECT_NE(text.find("\r\npartnerURL="), std::string::npos);
    fs.shutdownFileSystem();
}

} // namespace
