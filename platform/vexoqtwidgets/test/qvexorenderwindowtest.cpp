/*
 * Covers the choice of the Qt platform and the life, size and picture of a render window. The
 * platform test changes the process environment and puts it back at its end. The window tests look
 * the renderer up in the rendering manager, then compare single pixels of a captured and of a
 * painted picture with grey values worked out by hand.
 */
#include "qvexoregisterclasses.h"
#include "qvexorenderwindow.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "vexocoreimage.h"
#include "vexodatanode.h"
#include "vexodatastorage.h"
#include "vexoimageaccessor.h"

namespace
{
  bool Registered(vexo::RenderingManager *manager, vexo::BaseRenderer *renderer)
  {
    const auto &all = manager->GetAllRegisteredRenderers();
    return std::find(all.begin(), all.end(), renderer) != all.end();
  }

  TEST(QvexoPreferOffscreenPlatform, KeepsThePlatformTheUserChose)
  {
    const char *saved = std::getenv("QT_QPA_PLATFORM");
    // Copied, because the setenv and unsetenv calls below may invalidate the text that getenv
    // returned. Afterwards the pointer serves only to tell whether the variable was set.
    const std::string before = saved ? saved : "";
    // A null entry removes the variable, an empty one sets it to an empty text; both must end as
    // offscreen.
    const struct
    {
      const char *set;
      const char *expected;
    } cases[] = {{nullptr, "offscreen"}, {"", "offscreen"}, {"minimal", "minimal"}};
    for (const auto &c : cases)
    {
      if (c.set)
        ::setenv("QT_QPA_PLATFORM", c.set, 1);
      else
        ::unsetenv("QT_QPA_PLATFORM");
      QvexoPreferOffscreenPlatform();
      EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), c.expected);
    }
    if (saved)
      ::setenv("QT_QPA_PLATFORM", before.c_str(), 1);
    else
      ::unsetenv("QT_QPA_PLATFORM");
  }

  TEST(QvexoRenderWindow, HasItsOwnRendererRegisteredWhileTheWindowLives)
  {
    // Declared outside the block so that the renderer outlives its window and can still be looked
    // up afterwards.
    vexo::BaseRenderer::Pointer renderer;
    {
      QvexoRenderWindow window;
      renderer = window.GetRenderer();
      ASSERT_NE(renderer, nullptr);
      EXPECT_EQ(renderer->GetName(), "unnamed renderwindow");
      EXPECT_EQ(window.GetSliceNavigationController(), renderer->GetSliceNavigationController());
      EXPECT_EQ(window.GetRenderingManager(), vexo::RenderingManager::GetInstance());
      EXPECT_TRUE(Registered(vexo::RenderingManager::GetInstance(), renderer));
    }
    EXPECT_FALSE(Registered(vexo::RenderingManager::GetInstance(), renderer));

    // A renderer and a manager of the caller's.
    auto own = vexo::BaseRenderer::New();
    auto manager = vexo::RenderingManager::New();
    QvexoRenderWindow window(nullptr, "axial", own, manager);
    EXPECT_EQ(window.GetRenderer(), own.GetPointer());
    EXPECT_TRUE(Registered(manager, own));
    EXPECT_FALSE(Registered(vexo::RenderingManager::GetInstance(), own));
  }

  TEST(QvexoRenderWindow, ShowsAndResizesWithoutAnEventLoopAndShowsWhatItCaptures)
  {
    // A 2 x 2 short image: values 0, 100 in the first row, 200, 300 in the second.
    auto image = vexo::Image::New();
    const unsigned int sizes[2] = {2, 2};
    image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1), 2, sizes);
    {
      // The block ends the write access before the image is handed on.
      vexo::ImageWriteAccessor write(image);
      short *voxels = static_cast<short *>(write.GetData());
      voxels[0] = 0, voxels[1] = 100, voxels[2] = 200, voxels[3] = 300;
    }
    auto node = vexo::DataNode::New();
    node->SetData(image);
    auto storage = vexo::StandaloneDataStorage::New();
    storage->Add(node);

    QvexoRenderWindow window;
    window.GetRenderer()->SetDataStorage(storage);
    vexo::RenderingManager::GetInstance()->InitializeViews(image->GetTimeGeometry());
    window.show();
    window.resize(256, 256);
    // No event loop runs here, so the size arrives only because a shown widget gets its resize
    // event within resize() itself.
    EXPECT_EQ(window.GetRenderer()->GetSizeX(), 256u);
    EXPECT_EQ(window.GetRenderer()->GetSizeY(), 256u);

    // Three times the window's size: 3 * 256 = 768 pixels a side.
    const vexo::Image::Pointer picture = window.GetRenderer()->Capture(3);
    EXPECT_EQ(picture->GetDimension(0), 768u);
    EXPECT_EQ(picture->GetDimension(1), 768u);
    vexo::ImageReadAccessor read(picture);
    const auto *rgb = static_cast<const unsigned char *>(read.GetData());
    // 384 pixels a voxel; grey 255 v / 300: 0, 85, 170, 255.
    EXPECT_EQ(rgb[3 * (10 * 768 + 500)], 85);
    // The index is 3 bytes * (row * width + column). Row 500 lies in voxel row 500 / 384 = 1 and
    // column 10 in voxel column 0, value 200, so 255 * 200 / 300 = 170.
    EXPECT_EQ(rgb[3 * (500 * 768 + 10)], 170);

    // What the window paints is the slice at its own size.
    const QImage shown = window.grab().toImage();
    ASSERT_EQ(shown.width(), 256);
    // At 256 pixels a voxel covers 128. Column 200, row 10 falls into voxel (1, 0), value 100,
    // hence 85; the next point falls into voxel (1, 1), value 300, hence 255.
    EXPECT_EQ(qGray(shown.pixel(200, 10)), 85);
    EXPECT_EQ(qGray(shown.pixel(200, 200)), 255);
  }
} // namespace
