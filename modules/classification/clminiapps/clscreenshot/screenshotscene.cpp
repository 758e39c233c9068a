/*
 * Turns a list of named images into nodes of a data storage and gives the binary ones their
 * colours. The colour table is built by one function and handed by the caller to the other, which
 * only reads it. Nodes hold the table's own property objects, not copies, so nodes with the same
 * entry share one object.
 */
#include "screenshotscene.h"

namespace screenshot
{
  std::vector<vexo::ColorProperty::Pointer> MakeColorTable()
  {
    return {vexo::ColorProperty::New(0.9569f, 0.16471f, 0.2549f),   vexo::ColorProperty::New(1.0f, 0.839f, 0.0f),
            vexo::ColorProperty::New(0.0f, 0.6f, 0.2f),              vexo::ColorProperty::New(0.0f, 0.2784f, 0.7255f),
            vexo::ColorProperty::New(1.0f, 0.3608f, 0.0f),           vexo::ColorProperty::New(0.839215f, 0.141176f, 0.80784f),
            vexo::ColorProperty::New(0.1372f, 0.81568f, 0.7647f),    vexo::ColorProperty::New(0.61176f, 0.9568f, 0.16078f),
            vexo::ColorProperty::New(1.0f, 0.4274f, 0.16862f),       vexo::ColorProperty::New(0.88633f, 0.14901f, 0.64705f)};
  }

  void AddImageNodes(vexo::DataStorage &storage,
                     const std::vector<std::pair<std::string, vexo::Image::Pointer>> &images,
                     const std::vector<vexo::ColorProperty::Pointer> &colors)
  {
    std::size_t binaryImages = 0;
    for (const auto &[path, image] : images)
    {
      auto node = vexo::DataNode::New();
      node->SetName(path);
      node->SetData(image);
      // Each node's own flag: carrying one image's flag over to the next would colour a grey image.
      bool binary = false;
      // Read only after SetData: nothing here sets the flag, so it can only come with the data.
      node->GetBoolProperty(vexo::DataNode::BinaryPropertyKey, binary);
      if (binary && !colors.empty())
      {
        // The counter moves on only here, so grey images use up no entry; binary image 10 takes 10
        // % 10 = 0. The check for an empty table above keeps the modulus from being zero.
        vexo::ColorProperty *color = colors[binaryImages++ % colors.size()];
        for (const char *key : ColorKeys)
          node->SetProperty(key, color);
      }
      storage.Add(node);
    }
  }
} // namespace screenshot
