#pragma once

#include <string>

namespace Engine
{

class Runtime;

// The JSON array that --dump-ui prints: one {"path", "text", "fill"} object for every active object under an
// enabled canvas whose enabled Text or Image shows (effective alpha above 0), canvases in drawing order and
// objects depth first. "text" is the label's text or null; "fill" the image's fillAmount when it is a filled
// image, else null.
std::string DumpVisibleUi(Runtime& runtime);

} // namespace Engine
