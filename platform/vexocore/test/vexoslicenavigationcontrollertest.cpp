/*
 * Checks how a position becomes a slice, from the stepper up to the manager. The stepper clamps a
 * position to its steps, the navigation controller derives the steps from a time geometry and
 * counts slices backwards, and the rendering manager sets up the controllers of its registered
 * renderers. The input has to be set and Update called before the controller's steps mean
 * anything.
 */
#include "vexorenderingmanager.h"
#include "vexoslicenavigationcontroller.h"
#include "vexostepper.h"
#include "vexorenderingtesthelpers.h"

#include <gtest/gtest.h>

namespace
{
  TEST(Stepper, KeepsItsPositionInRange)
  {
    auto stepper = vexo::Stepper::New();
    stepper->SetPos(3);
    EXPECT_EQ(stepper->GetPos(), 0u) << "no step: position 0";
    stepper->SetSteps(5);
    // The request is a signed 64-bit number and has to be clamped before it is narrowed: 2^40 cut
    // down to 32 bits would be 0, not the last position 4.
    const struct
    {
      std::int64_t asked;
      unsigned int position;
    } cases[] = {{2, 2}, {4, 4}, {5, 4}, {-1, 0}, {-40, 0}, {std::int64_t(1) << 40, 4}};
    for (const auto &c : cases)
    {
      stepper->SetPos(c.asked);
      EXPECT_EQ(stepper->GetPos(), c.position) << "asked " << c.asked;
    }
    // The position was 4 after the last case, which three steps no longer contain.
    stepper->SetSteps(3);
    EXPECT_EQ(stepper->GetPos(), 2u) << "fewer steps move the position onto the last";
  }

  TEST(SliceNavigationController, OneStepPerSliceAndPositionPShowsSliceNMinus1MinusP)
  {
    // The voxel values play no part here; the controller is given nothing but the geometry.
    const auto zero = [](unsigned int, unsigned int, unsigned int) { return short(0); };
    auto volume = vexotest::MakeImage<short>({4, 4, 40}, zero);
    auto planar = vexotest::MakeImage<short>({4, 4}, zero);
    auto controller = vexo::SliceNavigationController::New();
    int updates = 0;
    controller->AddObserver(vexo::SliceNavigationController::UpdateEvent(), [&](const itk::EventObject &) { ++updates; });

    controller->SetInputWorldTimeGeometry(volume->GetTimeGeometry());
    controller->Update();
    EXPECT_GT(updates, 0);
    vexo::Stepper *slice = controller->GetSlice();
    EXPECT_EQ(slice->GetSteps(), 40u);
    EXPECT_EQ(slice->GetPos(), 20u) << "the middle slice";
    // 40 - 1 - 35 = 4. The two ends follow in the same way: position 0 shows slice 39 and position
    // 39 shows slice 0.
    slice->SetPos(35);
    EXPECT_EQ(controller->GetSliceIndex(), 4u);
    slice->SetPos(0);
    EXPECT_EQ(controller->GetSliceIndex(), 39u);
    // Cleared so that the count below belongs to the next SetPos alone.
    updates = 0;
    slice->SetPos(39);
    EXPECT_EQ(controller->GetSliceIndex(), 0u);
    EXPECT_EQ(updates, 1) << "a new position raises UpdateEvent";

    // A 2-D image has one step; any position stays on it.
    controller->SetInputWorldTimeGeometry(planar->GetTimeGeometry());
    controller->Update();
    EXPECT_EQ(slice->GetSteps(), 1u);
    // The position that slice 3 would have in an image of one slice, 1 - 1 - 3 = -3, is clamped to
    // 0. The stepper fetched for the volume is still the controller's.
    slice->SetPos(1 - 1 - 3);
    EXPECT_EQ(slice->GetPos(), 0u);
    EXPECT_EQ(controller->GetSliceIndex(), 0u);
  }

  TEST(RenderingManager, InitializesEveryRegisteredView)
  {
    auto volume = vexotest::MakeImage<short>({2, 2, 6}, [](unsigned int, unsigned int, unsigned int) { return short(0); });
    auto manager = vexo::RenderingManager::New();
    auto first = vexo::BaseRenderer::New();
    auto second = vexo::BaseRenderer::New();
    auto unregistered = vexo::BaseRenderer::New();
    manager->AddRenderer(first);
    manager->AddRenderer(second);
    // Registering a renderer a second time must not list it twice.
    manager->AddRenderer(second);
    EXPECT_EQ(manager->GetAllRegisteredRenderers().size(), 2u);

    EXPECT_FALSE(manager->InitializeViews(nullptr));
    EXPECT_TRUE(manager->InitializeViews(volume->GetTimeGeometry()));
    EXPECT_EQ(first->GetSliceNavigationController()->GetSlice()->GetSteps(), 6u);
    EXPECT_EQ(second->GetSliceNavigationController()->GetSlice()->GetSteps(), 6u);
    // A renderer the manager was never told about keeps a stepper without steps.
    EXPECT_EQ(unregistered->GetSliceNavigationController()->GetSlice()->GetSteps(), 0u);

    manager->RemoveRenderer(first);
    EXPECT_EQ(manager->GetAllRegisteredRenderers().size(), 1u);
    EXPECT_NE(vexo::RenderingManager::GetInstance(), nullptr);
    EXPECT_EQ(vexo::RenderingManager::GetInstance(), vexo::RenderingManager::GetInstance());
  }
} // namespace
