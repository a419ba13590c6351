/*
 * Keeps the window's size between runs in a small JSON file. main writes it after a windowed run
 * that was not full screen, and reads it before opening the next window unless --window gave a
 * size.
 */
#include "WindowSize.h"

#include "CommandLine.h"

#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

namespace Brindlemoss::App
{

std::filesystem::path WindowSizeFile(const std::filesystem::path& dataDir)
{
    return dataDir / "window.json";
}

std::optional<WindowSize> ReadLastWindowSize(const std::filesystem::path& dataDir)
{
    const std::filesystem::path file = WindowSizeFile(dataDir);
    std::ifstream in(file);
    // A missing file is normal on a first start, so nothing is logged.
    if (!in)
    {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, broken text gives a discarded value that is not an object. side then
    // returns -1, as it does for a missing key or a number like 960.5, and the range test below
    // refuses them all.
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    const auto side = [&](const char* key) {
        return json.is_object() && json.contains(key) && json[key].is_number_integer() ? json[key].get<int>() : -1;
    };
    const WindowSize size{side("width"), side("height")};
    if (size.Width < MIN_WINDOW_SIDE || size.Width > MAX_WINDOW_SIDE || size.Height < MIN_WINDOW_SIDE ||
        size.Height > MAX_WINDOW_SIDE)
    {
        Engine::Log::Error(file.string() + ": expected {\"width\": W, \"height\": H} with each side from " +
                           std::to_string(MIN_WINDOW_SIDE) + " to " + std::to_string(MAX_WINDOW_SIDE) +
                           "; the window opens at its default size");
        return std::nullopt;
    }
    return size;
}

void WriteLastWindowSize(const std::filesystem::path& dataDir, WindowSize size)
{
    const std::filesystem::path file = WindowSizeFile(dataDir);
    // The text goes to a neighbouring file first, so a failed write leaves the old size in place.
    const std::filesystem::path partial = file.string() + ".partial";
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(partial, std::ios::trunc);
        out << nlohmann::json{{"width", size.Width}, {"height", size.Height}}.dump() << "\n";
        if (!out.flush())
        {
            Engine::Log::Warning(file.string() + " could not be written; the next start opens at its default size");
            return;
        }
    }
    std::filesystem::rename(partial, file, ec);
    if (ec)
    {
        Engine::Log::Warning(file.string() + " could not be written (" + ec.message() + ")");
        std::filesystem::remove(partial, ec);
    }
}

} // namespace Brindlemoss::App
