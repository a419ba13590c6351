// Haptic pulses: recorded with their kind and time whether or not a device exists, played on the device when
// there is one, and shown on the developer overlay.
#include "engine/platform/Haptics.h"

#include "RenderFixture.h"

#include "engine/platform/HapticsSdl.h"

namespace
{

using Engine::HapticKind;

class RecordingDevice : public Engine::HapticDevice
{
public:
    explicit RecordingDevice(std::vector<HapticKind>& played)
        : _played(played)
    {}

    void Play(HapticKind kind) override { _played.push_back(kind); }

    std::string_view Name() const override { return "recording"; }

private:
    std::vector<HapticKind>& _played;
};

class HapticsTest : public ::testing::Test
{
protected:
    void SetUp() override { Engine::Haptics::ClearPulses(); }

    void TearDown() override
    {
        Engine::Haptics::SetDevice(nullptr);
        Engine::Haptics::ClearPulses();
    }
};

TEST_F(HapticsTest, EveryPulseIsRecordedWithItsKindAndTimeAndReachesTheDevice)
{
    std::vector<HapticKind> played;
    Engine::Haptics::SetDevice(std::make_unique<RecordingDevice>(played));
    Engine::Runtime world;
    const HapticKind kinds[] = {HapticKind::LightImpact, HapticKind::None,      HapticKind::Success,
                                HapticKind::HeavyImpact, HapticKind::Selection, HapticKind::Failure};
    std::vector<HapticKind> expected;
    std::vector<double> times;
    for (HapticKind kind : kinds)
    {
        world.Frame(0.25f);
        Engine::Haptics::Play(kind);
        if (kind != HapticKind::None)
        {
            expected.push_back(kind);
            times.push_back(world.TimeData().RealtimeSinceStartup);
        }
    }
    EXPECT_EQ(played, expected);
    const auto& pulses = Engine::Haptics::Pulses();
    ASSERT_EQ(pulses.size(), expected.size());
    for (size_t i = 0; i < pulses.size(); ++i)
    {
        EXPECT_EQ(pulses[i].Kind, expected[i]);
        EXPECT_DOUBLE_EQ(pulses[i].Time, times[i]);
    }
}

TEST_F(HapticsTest, WithoutADevicePulsesAreStillRecorded)
{
    std::string status;
    auto device = Engine::OpenSdlRumbleDevice(status);
    EXPECT_FALSE(status.empty());
    Engine::Haptics::SetDevice(std::move(device));
    Engine::Haptics::Play(HapticKind::MediumImpact);
    ASSERT_EQ(Engine::Haptics::Pulses().size(), 1u);
    EXPECT_EQ(Engine::Haptics::Pulses()[0].Kind, HapticKind::MediumImpact);
}

TEST_F(HapticsTest, KindsHaveNamesAndStrongerKindsRumbleHarder)
{
    EXPECT_EQ(Engine::Haptics::KindName(HapticKind::MediumImpact), "medium impact");
    EXPECT_LT(Engine::Haptics::Strength(HapticKind::LightImpact), Engine::Haptics::Strength(HapticKind::MediumImpact));
    EXPECT_LT(Engine::Haptics::Strength(HapticKind::MediumImpact), Engine::Haptics::Strength(HapticKind::HeavyImpact));
    EXPECT_EQ(Engine::Haptics::DurationMilliseconds(HapticKind::None), 0);
}

class HapticsOverlay : public RenderFixture
{
protected:
    void TearDown() override { Engine::Haptics::ClearPulses(); }
};

TEST_F(HapticsOverlay, TheDeveloperOverlayFlashesABadgeForAFreshPulse)
{
    Renderer().SetDevOverlay(true);
    Engine::Haptics::ClearPulses();
    SmallWorld w(Hex("#000000"));
    const Picture quiet = RenderFrames(w.world, 2);
    Engine::Haptics::Play(HapticKind::Success);
    const Picture pulse = RenderFrames(w.world);
    // Long after, the badge is gone again.
    const Picture later = RenderFrames(w.world, 60);
    Renderer().SetDevOverlay(false);

    auto lit = [](Engine::Color c) {
        return c.r + c.g + c.b > 0.3f;
    };

    // The counters' row at the top, whose line grows with the last frame's time and counts (a slow machine, a
    // big scene before), and the badge's row under it at the right, which only a fresh pulse lights.
    struct Band
    {
        float x0, y0, x1, y1;
    };

    const Band counters{0.0f, 0.0f, 0.6f, 0.035f};
    const Band badge{0.0f, 0.045f, 1.0f, 0.085f};
    const Band badgeCorner{0.6f, 0.045f, 1.0f, 0.085f};
    auto share = [&](const Picture& p, Band b) {
        return p.Share(lit, b.x0, b.y0, b.x1, b.y1);
    };
    EXPECT_EQ(share(quiet, badge), 0.0);
    EXPECT_GT(share(pulse, badgeCorner), 0.01);
    EXPECT_EQ(share(later, badge), 0.0);
    // The counters sit at the top left all along.
    EXPECT_GT(share(quiet, counters), 0.01);
    EXPECT_GT(share(later, counters), 0.01);
}

} // namespace
