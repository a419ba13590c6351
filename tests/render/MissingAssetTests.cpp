// A font, a sound or an image that cannot be read is one error line, and the game goes on: frames keep
// running and drawing, and the missing thing is silence or a plain shape.
#include "RenderFixture.h"

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "support/TempDir.h"

#include <fstream>
#include <functional>

namespace
{

using Engine::LogLevel;

// Gives the engine files that do not exist or hold junk, then checks both the number of logged
// errors and what is still drawn or played. DrawInterface builds the same small interface for each
// picture, so a test varies only the renderer or the sprite name. Each log capture starts before
// the step that may fail, and so counts errors from loading as well as from later frames.
class MissingAssets : public RenderFixture
{
protected:
    // A world with a full-screen label and image, drawn by renderer for a few frames.
    Picture DrawInterface(Engine::Renderer& renderer, const std::string& sprite)
    {
        // On black, red pixels can come only from the label and blue ones only from the image.
        SmallWorld w(Hex("#000000"));
        Engine::GameObject* canvas = w.world.CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        Engine::GameObject* picture = w.world.CreateObject("Picture", canvas);
        // Anchors count from the bottom, so the image fills the upper half and the label the
        // lower. Pictures are read from the top, which is why the tests look for the image at a
        // height of 0.25 and for text from 0.5 down.
        picture->AddComponent<Engine::RectTransform>()->SetLayout({0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto* image = picture->AddComponent<Engine::Image>();
        image->Sprite = sprite;
        image->SetColor(Hex("#0000ff"));
        Engine::GameObject* label = w.world.CreateObject("Label", canvas);
        label->AddComponent<Engine::RectTransform>()->SetLayout({0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto* text = label->AddComponent<Engine::Text>();
        text->SetText("GAME ON");
        text->FontSize = 60;
        text->Alignment = Engine::TextAnchor::MiddleCenter;
        text->SetColor(Hex("#ff0000"));
        w.world.SetScreenSize(Width(), Height());
        // The frames are drawn by the renderer passed in, while Read below fetches the pixels
        // through the fixture's shared one.
        w.world.SetRenderHook([&] { renderer.RenderFrame(w.world, Width(), Height()); });
        // Several frames are run so that an error repeated on each frame would show up in the
        // count.
        for (int i = 0; i < 3; ++i)
        {
            w.world.Frame(1.0f / 60.0f);
        }
        EXPECT_EQ(w.world.TimeData().FrameCount, 3);
        // The hook refers to locals of this method, so it is removed before they go out of scope.
        w.world.SetRenderHook(nullptr);
        return Read();
    }
};

TEST_F(MissingAssets, AMissingFontIsOneErrorAndTextComesFromTheFallbackFont)
{
    Engine::RendererOptions options;
    // Only the main and bold faces are replaced; the fallback keeps its default path and supplies
    // the glyphs.
    options.Fonts.Primary = "/nonexistent/DejaVuSans.ttf";
    options.Fonts.Bold = "/nonexistent/DejaVuSans-Bold.ttf";
    Engine::LogCapture log;
    std::string error;
    auto renderer = Engine::Renderer::Create(options, error);
    // A missing font must not make Create fail.
    ASSERT_TRUE(renderer) << error;
    const Picture picture = DrawInterface(*renderer, "");
    // Two paths are wrong, yet a single error is expected, and it names the main font.
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Joined();
    EXPECT_TRUE(log.Contains("/nonexistent/DejaVuSans.ttf"));
    // Red text has to cover more than 0.5% of the lower half.
    EXPECT_GT(picture.Share([](Engine::Color c) { return c.r > 0.6f && c.b < 0.3f; }, 0, 0.5f, 1, 1), 0.005);
}

TEST_F(MissingAssets, NoFontAtAllMeansNoTextButTheRestIsDrawn)
{
    Engine::RendererOptions options;
    options.Fonts = {"/nonexistent/a.ttf", "/nonexistent/b.ttf", "/nonexistent/c.ttc"};
    Engine::LogCapture log;
    std::string error;
    auto renderer = Engine::Renderer::Create(options, error);
    ASSERT_TRUE(renderer) << error;
    const Picture picture = DrawInterface(*renderer, "");
    // The main font and the fallback each say once that they are missing.
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << log.Joined();
    // Exactly zero is a fair demand here, as neither the black background nor the blue image has
    // any red.
    EXPECT_EQ(picture.Share([](Engine::Color c) { return c.r > 0.6f; }), 0.0);
    EXPECT_GT(picture.At(0.5f, 0.25f).b, 0.9f);
}

TEST_F(MissingAssets, ADamagedFontIsOneErrorNamingItWhicheverFaceItIs)
{
    TempDir dir;
    const auto damaged = dir.Path() / "damaged.ttf";
    // The temporary stream closes at the end of this statement, so the junk is on disk before a
    // renderer opens it.
    std::ofstream(damaged, std::ios::binary) << "this is not a font";
    const Engine::FontFiles good = Engine::FontFiles::Default();
    struct Case
    {
        const char* Name;
        std::function<void(Engine::FontFiles&)> Damage;
        const char* Line;
    };
    const Case cases[] = {
        {"the main font", [&](Engine::FontFiles& f) { f.Primary = damaged; }, "text: font "},
        {"the bold face", [&](Engine::FontFiles& f) { f.Bold = damaged; }, "text: bold font "},
        {"the fallback", [&](Engine::FontFiles& f) { f.Fallback = damaged; }, "text: fallback font "},
        {"the bold fallback", [&](Engine::FontFiles& f) { f.FallbackBold = damaged; }, "text: bold fallback font "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Engine::RendererOptions options;
        // Each case starts from a fresh copy of the good set, so the damage from one case does not
        // reach the next.
        options.Fonts = good;
        c.Damage(options.Fonts);
        Engine::LogCapture log;
        std::string error;
        auto renderer = Engine::Renderer::Create(options, error);
        ASSERT_TRUE(renderer) << error;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Joined();
        // Together the two counts prove that the only error is the one naming this face and this
        // file.
        EXPECT_EQ(log.Count(LogLevel::Error, std::string(c.Line) + damaged.string()), 1) << log.Joined();
    }
}

TEST_F(MissingAssets, AMissingImageIsOneErrorAndDrawsAsAPlainShape)
{
    Engine::LogCapture log;
    const Picture first = DrawInterface(Renderer(), "icons/no-such-image");
    const Picture second = DrawInterface(Renderer(), "icons/no-such-image");
    // One error is allowed across both drawings, six frames in all, so the failed load must be
    // remembered and not reported again.
    EXPECT_EQ(log.Count(LogLevel::Error, "icons/no-such-image"), 1) << log.Joined();
    EXPECT_GT(first.At(0.5f, 0.25f).b, 0.9f);
    // Both pictures must match byte for byte: the plain shape does not change once the error has
    // been logged.
    EXPECT_EQ(first.Rgba, second.Rgba);
}

TEST(MissingSound, AnUnreadableOrUnknownSoundIsOneErrorAndSilence)
{
    TempDir dir;
    {
        // The inner block closes the file before the audio library can read it.
        std::ofstream broken(dir.Path() / "Tap.wav", std::ios::binary);
        broken << "this is not a sound";
    }
    // The sound folder and the backend are static settings, so both are put back at the end for
    // later tests.
    Engine::AudioLibrary::SetDirectory(dir.Path());
    auto backend = std::make_unique<Engine::SilentAudioBackend>();
    // Ownership moves to Engine::Audio on the next line; this plain pointer is kept to read the
    // history.
    Engine::SilentAudioBackend* silent = backend.get();
    auto previous = Engine::Audio::SetBackend(std::move(backend));

    struct Case
    {
        const char* Clip;
        const char* Reason;
    };

    // "Tap" is found in the folder but cannot be parsed, while "NoSuchSound" is neither in the
    // folder nor built in. Each must give its own reason.
    for (const Case c : {Case{"Tap", "not a RIFF/WAVE"}, Case{"NoSuchSound", "no built-in sound"}})
    {
        SCOPED_TRACE(c.Clip);
        Engine::LogCapture log;
        Engine::Runtime world;
        auto* source = world.CreateObject("Speaker")->AddComponent<Engine::AudioSource>();
        source->SetClip(c.Clip);
        // Playing three times must still log one error, and the source must not report that it is
        // playing.
        for (int i = 0; i < 3; ++i)
        {
            source->Play();
            world.Frame(0.1f);
            EXPECT_FALSE(source->IsPlaying());
        }
        EXPECT_EQ(world.TimeData().FrameCount, 3);
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Joined();
        EXPECT_TRUE(log.Contains(c.Reason)) << log.Joined();
    }
    // Neither sound may have reached the backend in any of the six attempts.
    EXPECT_TRUE(silent->History().empty());
    // A sound the folder does not have is still the built-in one.
    EXPECT_TRUE(Engine::AudioLibrary::Load("Beep"));

    // This releases the silent backend, so its history has to be read before this line.
    Engine::Audio::SetBackend(std::move(previous));
    Engine::AudioLibrary::SetDirectory(Engine::Resources::AssetsRoot() / "audio");
}

} // namespace
