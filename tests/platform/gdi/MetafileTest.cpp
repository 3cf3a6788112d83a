// Enhanced metafiles: recording, playing into a rectangle, the file format
// and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/EmfFile.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/Recording.h"
#include "platform/rtl/Paths.h"
#include "tests/platform/gdi/MixedScene.h"

namespace {

// A frame of w x h pixels at 96 dpi in 0.01 mm.
RECT FrameOf(int w, int h)
{
    return RECT{0, 0, (w * 2540 + 48) / 96, (h * 2540 + 48) / 96};
}

HENHMETAFILE RecordScene(const TSceneSources& sources)
{
    const RECT frame = FrameOf(kSceneWidth, kSceneHeight);
    HDC meta = CreateEnhMetaFileA(nullptr, nullptr, &frame, "Tests\0Scene\0");
    DrawMixedScene(meta, sources);
    return CloseEnhMetaFile(meta);
}

// The pixels of a w x h part of a canvas.
std::vector<std::uint32_t> Part(const TTestCanvas& c, int x0, int y0, int w, int h)
{
    const std::vector<std::uint32_t> all = c.Raw();
    std::vector<std::uint32_t> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.push_back(all[static_cast<std::size_t>(y * c.width + x)]);
    return out;
}

// How many pixels differ, for a readable failure.
int Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

std::vector<std::uint8_t> BitsOf(HENHMETAFILE metafile)
{
    std::vector<std::uint8_t> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    EXPECT_EQ(GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
    return bytes;
}

}  // namespace

TEST(EnhMetaFile, PlayedSceneEqualsDirectDrawingPixelForPixel)
{
    TSceneSources sources;
    TTestCanvas direct(kSceneWidth, kSceneHeight);
    DrawMixedScene(direct.dc, sources);

    HENHMETAFILE metafile = RecordScene(sources);
    ASSERT_NE(metafile, nullptr);
    TTestCanvas played(kSceneWidth, kSceneHeight);
    const RECT rect{0, 0, kSceneWidth, kSceneHeight};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, metafile, &rect));
    EXPECT_EQ(Differences(played.Raw(), direct.Raw()), 0);
    DeleteEnhMetaFile(metafile);
}

TEST(EnhMetaFile, PlayedAtAnOffsetTheSceneMovesByWholePixels)
{
    TSceneSources sources;
    TTestCanvas direct(kSceneWidth, kSceneHeight);
    DrawMixedScene(direct.dc, sources);

    HENHMETAFILE metafile = RecordScene(sources);
    TTestCanvas played(kSceneWidth + 12, kSceneHeight + 10);
    const RECT rect{7, 5, 7 + kSceneWidth, 5 + kSceneHeight};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, metafile, &rect));
    EXPECT_EQ(Differences(Part(played, 7, 5, kSceneWidth, kSceneHeight), direct.Raw()), 0);
    DeleteEnhMetaFile(metafile);
}

TEST(EnhMetaFile, SavedAndReadBackThePictureIsTheSame)
{
    TSceneSources sources;
    TTestCanvas direct(kSceneWidth, kSceneHeight);
    DrawMixedScene(direct.dc, sources);
    HENHMETAFILE metafile = RecordScene(sources);
    const std::vector<std::uint8_t> bytes = BitsOf(metafile);

    std::string error;
    HENHMETAFILE again = ReadEnhMetaFile(bytes, error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(BitsOf(again), bytes);  // nothing lost that the file says
    TTestCanvas played(kSceneWidth, kSceneHeight);
    const RECT rect{0, 0, kSceneWidth, kSceneHeight};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, again, &rect));
    EXPECT_EQ(Differences(played.Raw(), direct.Raw()), 0);

    // Through a file.
    const TTempFile file("metafile");
    HENHMETAFILE copy = CopyEnhMetaFileA(metafile, file.Name().c_str());
    ASSERT_NE(copy, nullptr);
    HENHMETAFILE loaded = GetEnhMetaFileA(file.Name().c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(BitsOf(loaded), bytes);
    for (HENHMETAFILE m : {metafile, again, copy, loaded}) EXPECT_TRUE(DeleteEnhMetaFile(m));
}
