#pragma once

#include <filesystem>
#include <optional>

namespace Brindlemoss::App
{

// The window's size as the player left it, kept beside the saved progress so the next start opens the same.
struct WindowSize
{
    int Width = 0;
    int Height = 0;
};

// DATA_DIR/window.json, {"width": W, "height": H}.
std::filesystem::path WindowSizeFile(const std::filesystem::path& dataDir);

// The size kept by the last run; nothing when there is none, and nothing with one error line naming the file
// when it is damaged or holds a size --window would not take.
std::optional<WindowSize> ReadLastWindowSize(const std::filesystem::path& dataDir);

// Keeps the size for the next run (written whole or not at all); a failure is one warning line.
void WriteLastWindowSize(const std::filesystem::path& dataDir, WindowSize size);

} // namespace Brindlemoss::App
