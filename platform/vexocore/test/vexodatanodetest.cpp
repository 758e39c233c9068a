#include "vexocoreimage.h"
#include "vexodatanode.h"

#include <gtest/gtest.h>

TEST(DataNode, KeepsItsNameAndSharesItsData)
{
  auto node = vexo::DataNode::New();
  EXPECT_EQ(node->GetName(), "");
  EXPECT_EQ(node->GetData(), nullptr);

  const auto before = node->GetMTime();
  node->SetName("GTV");
  EXPECT_EQ(node->GetName(), "GTV");
  EXPECT_GT(node->GetMTime(), before);
  const auto named = node->GetMTime();
  node->SetName("GTV");
  EXPECT_EQ(node->GetMTime(), named);

  auto image = vexo::Image::New();
  const int references = image->GetReferenceCount();
  node->SetData(image);
  EXPECT_EQ(node->GetData(), image.GetPointer());
  EXPECT_EQ(image->GetReferenceCount(), references + 1);
  node->SetData(nullptr);
  EXPECT_EQ(image->GetReferenceCount(), references);
}
