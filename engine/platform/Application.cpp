#include "engine/platform/Application.h"

#include "engine/platform/Log.h"

namespace Engine
{

namespace
{

struct ApplicationState
{
    bool Editor = false;
    bool Quit = false;
    std::filesystem::path DataDir = std::filesystem::temp_directory_path() / "brindlemoss-ball";
    std::vector<std::string> Urls;
    bool (*Opener)(const std::string&) = nullptr;
};

ApplicationState& State()
{
    static ApplicationState state;
    return state;
}

} // namespace

bool Application::IsEditor()
{
    return State().Editor;
}

void Application::SetEditor(bool editor)
{
    State().Editor = editor;
}

const std::filesystem::path& Application::DataDir()
{
    return State().DataDir;
}

void Application::SetDataDir(std::filesystem::path dir)
{
    State().DataDir = std::move(dir);
}

void Application::OpenURL(const std::string& url)
{
    State().Urls.push_back(url);
    if (!State().Opener || !State().Opener(url))
    {
        Log::Info("open address: " + url);
    }
}

const std::vector<std::string>& Application::OpenedUrls()
{
    return State().Urls;
}

void Application::SetUrlOpener(bool (*opener)(const std::string&))
{
    State().Opener = opener;
}

void Application::Quit()
{
    State().Quit = true;
}

bool Application::QuitRequested()
{
    return State().Quit;
}

void Application::ResetQuit()
{
    State().Quit = false;
}

} // namespace Engine
