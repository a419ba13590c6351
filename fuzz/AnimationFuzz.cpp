// Animation files: the same text read as a controller and as a clip.
#include "FuzzSupport.h"

#include "engine/animation/AnimationLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::QuietLogs quiet;
    std::string error;
    const std::string_view text = Fuzz::Text(data, size);
    Engine::AnimationLibrary::ParseController(text, "fuzz", "animations/fuzz.json", &error);
    Engine::AnimationLibrary::ParseClip(text, "fuzz", "animations/fuzz.json", &error);
    return 0;
}
