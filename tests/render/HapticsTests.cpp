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
    // Two frames: the counters line shows the frame before, which should be this small world's, not a big one
    // an earlier test drew (its longer line would reach the badge's corner).
    const Picture quiet = RenderFrames(w.world, 2);
    Engine::Haptics::Play(HapticKind::Success);
    const Picture pulse = RenderFrames(w.world);
    // Long after, the badge is gone again.
    const Picture later = RenderFrames(w.world, 60);
    Renderer().SetDevOverlay(false);

    auto lit = [](Engine::Color c) {
        return c.r + c.g + c.b > 0.3f;
    };
    // The badge sits in its own row under the counters, clear of them.
    EXPECT_EQ(quiet.Share(lit, 0.0f, 0.06f, 1.0f, 0.1f), 0.0);
    EXPECT_GT(pulse.Share(lit, 0.0f, 0.06f, 0.4f, 0.1f), 0.01);
    EXPECT_EQ(later.Share(lit, 0.0f, 0.06f, 1.0f, 0.1f), 0.0);
    // The counters sit at the top left all along.
    EXPECT_GT(quiet.Share(lit, 0.0f, 0.0f, 0.6f, 0.04f), 0.01);
}

TEST_F(HapticsOverlay, PulsesInQuickSuccessionStackInRowsThatDoNotOverlap)
{
    Renderer().SetDevOverlay(true);
    Engine::Haptics::ClearPulses();
    SmallWorld w(Hex("#000000"));
    RenderFrames(w.world, 2);
    for (HapticKind kind : {HapticKind::Success, HapticKind::Warning, HapticKind::Failure, HapticKind::LightImpact})
    {
        Engine::Haptics::Play(kind);
    }
    const Picture pulses = RenderFrames(w.world);
    Renderer().SetDevOverlay(false);
    // Rows of the picture from the counters down: lit rows come in separate bands (a pill each), with dark gaps.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < pulses.Height / 3; ++y)
    {
        bool lit = false;
        for (int x = 0; x < pulses.Width / 2 && !lit; ++x)
        {
            const Engine::Color c = pulses.Pixel(x, y);
            lit = c.r + c.g + c.b > 0.1f;
        }
        bands += lit && !inBand ? 1 : 0;
        inBand = lit;
    }
    EXPECT_EQ(bands, 5) << "the counters and four pulses, each in a row of its own";
}

} // namespace
