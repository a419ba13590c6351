// Setting a world position under a parent goes through the parent's inverse placement, which the parent keeps
// between changes; whatever changed above the child since, the local position must be the one the parent's current
// placement gives.
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace
{

// Members initialise in declaration order, so World must stay first and each parent must come
// before the object created under it.
struct Family
{
    Runtime World;
    GameObject* Grandparent = World.CreateObject("Grandparent");
    GameObject* Parent = World.CreateObject("Parent", Grandparent);
    GameObject* Other = World.CreateObject("Other");
    GameObject* Child = World.CreateObject("Child", Parent);
};

// Compares raw bytes with no tolerance: a rounding difference in the last bit fails, and so would
// 0.0 against -0.0.
bool SameBits(Vec3 a, Vec3 b)
{
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

} // namespace

TEST(Transform, SetPositionUnderAParentFollowsWhatChangedAboveSinceTheLastSet)
{
    struct Case
    {
        std::string Name;
        std::function<void(Family&)> Change;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Family&) {}},
        {"parent moved", [](Family& f) { f.Parent->GetTransform().SetLocalPosition({3, -2, 7}); }},
        {"parent turned", [](Family& f) { f.Parent->GetTransform().SetLocalEulerAngles({10, 35, -20}); }},
        {"parent scaled", [](Family& f) { f.Parent->GetTransform().SetLocalScale({2, 0.5f, 3}); }},
        {"grandparent moved", [](Family& f) { f.Grandparent->GetTransform().SetLocalPosition({-4, 1, 9}); }},
        {"grandparent turned", [](Family& f) { f.Grandparent->GetTransform().SetLocalEulerAngles({0, 90, 0}); }},
        {"moved to another parent", [](Family& f) { f.Child->SetParent(f.Other); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh family, so one case's change cannot leak into the next.
        Family f;
        f.Other->GetTransform().SetLocalPosition({1, 2, 3});
        f.Other->GetTransform().SetLocalEulerAngles({0, -45, 0});
        f.Parent->GetTransform().SetLocalPosition({1, 0, 5});
        f.Parent->GetTransform().SetLocalEulerAngles({0, 30, 0});
        Transform& child = f.Child->GetTransform();
        child.SetPosition({0.5f, 1, 2}); // the parent's inverse is worked out and kept
        c.Change(f);
        const Vec3 target(4.25f, -1.5f, 11);
        child.SetPosition(target);
        // Read after the change, so in the "moved to another parent" case this is Other's
        // transform, at (1, 2, 3) and turned by -45 degrees.
        const Transform* parent = child.Parent();
        ASSERT_NE(parent, nullptr);
        // The inverse is worked out afresh from the current placement, and w is 1 so that the
        // parent's translation counts.
        const Vec3 expected = Vec3(glm::inverse(parent->LocalToWorld()) * Vec4(target, 1.0f));
        EXPECT_TRUE(SameBits(child.LocalPosition(), expected));
        // The way back to world space goes through rounded float matrix products, so this check
        // allows 0.0001 where the local one allows nothing.
        EXPECT_NEAR(glm::length(child.Position() - target), 0.0f, 1e-4f);
    }
}
