// Every skin looks like itself: its preview model drawn alone differs from every other skin's, so a player can
// tell which one they bought.
#include "ScreenshotChecks.h"

#include "engine/platform/Resources.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/SceneFile.h"

#include "game/core/GameComponents.h"
#include "game/meta/Skin.h"

#include <map>

namespace
{

// Loads the skin catalogue, draws each skin's preview prefab in a world of its own and reduces the
// picture to a grid of mean colours. These signatures are collected by skin index and compared
// pair by pair, and the test passes only if the closest pair is still far enough apart.
class SkinLook : public RenderFixture
{
};

// The mean colour of each cell of a grid over the middle of the picture.
std::vector<Engine::Vec3> Signature(const Picture& picture)
{
    constexpr int CELLS = 8;
    std::vector<Engine::Vec3> cells;
    for (int cy = 0; cy < CELLS; ++cy)
    {
        for (int cx = 0; cx < CELLS; ++cx)
        {
            Engine::Vec3 sum(0.0f);
            int n = 0;
            for (float y = 0.0f; y < 1.0f; y += 0.1f)
            {
                for (float x = 0.0f; x < 1.0f; x += 0.1f)
                {
                    // Samples stay in the central half of the width and the middle 30% of the
                    // height, which limits how much background dilutes the result: cx = 4 with x =
                    // 0.5 gives 0.25 + 0.5 * 4.5 / 8 = 0.53125.
                    const float fx = 0.25f + 0.5f * (static_cast<float>(cx) + x) / CELLS;
                    const float fy = 0.35f + 0.3f * (static_cast<float>(cy) + y) / CELLS;
                    sum += Engine::Vec3(picture.At(fx, fy));
                    ++n;
                }
            }
            cells.push_back(sum / static_cast<float>(n));
        }
    }
    return cells;
}

// Averages the colour distance over the cells, so a small change counts little: 8 of 64 cells
// differing by 0.8 give 6.4 / 64 = 0.1. Both lists must have the same, non-zero length, as those
// from Signature do.
float Difference(const std::vector<Engine::Vec3>& a, const std::vector<Engine::Vec3>& b)
{
    float total = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
    {
        total += glm::length(a[i] - b[i]);
    }
    return total / static_cast<float>(a.size());
}

} // namespace

TEST_F(SkinLook, EverySkinsPreviewLooksUnlikeEveryOtherSkin)
{
    Brindlemoss::RegisterGameComponents();
    const auto catalogue = Engine::DataAsset<Brindlemoss::Casual::SDK::SkinsConfigurationPreset>::Load("skins_catalogue");
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->Skins.size(), 30u);
    // Keyed by skin index, so indices must be distinct: a repeated one would replace the earlier
    // look.
    std::map<int, std::vector<Engine::Vec3>> looks;
    for (const auto& skin : catalogue->Skins)
    {
        SCOPED_TRACE(skin.Index);
        SmallWorld scene;
        Engine::GameObject* holder = scene.world.CreateObject("Holder");
        holder->GetTransform().SetLocalPosition({0.0f, 0.0f, 1.6f});
        ASSERT_NE(Engine::Instantiate(skin.SkinPreviewPrefab, holder), nullptr);
        const Picture picture = RenderFrames(scene.world);
        ScreenshotChecks::KeepForEyes(picture, "skin_preview_" + std::to_string(skin.Index));
        looks[skin.Index] = Signature(picture);
    }
    float closest = 10.0f;
    std::pair<int, int> closestPair;
    for (auto a = looks.begin(); a != looks.end(); ++a)
    {
        // Starting after a compares each pair once and no skin with itself: 30 looks make 435
        // pairs.
        for (auto b = std::next(a); b != looks.end(); ++b)
        {
            const float d = Difference(a->second, b->second);
            if (d < closest)
            {
                closest = d;
                closestPair = {a->first, b->first};
            }
        }
    }
    std::printf("closest looks: %d and %d, %.3f apart\n", closestPair.first, closestPair.second, closest);
    EXPECT_GT(closest, 0.08f) << "skins " << closestPair.first << " and " << closestPair.second << " look alike";
}
