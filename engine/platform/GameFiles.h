#pragma once

#include <string>

namespace Engine
{

// The game's own files that nothing can stand in for. A scene, a template or an animation that cannot be loaded
// while a scene is being built, or a template the game cannot start without, leaves a game that cannot go on:
// the program ends its run (headless) or shows a plain screen asking the player to reinstall (in a window).
// Elsewhere an unloadable file stays the caller's error, reported where it happens.
class GameFiles
{
public:
    // A file could not be loaded; what names it and why. Fatal inside a Building scope, otherwise only noted.
    static void NoteUnloadable(const std::string& what);
    // The game cannot start without what failed (a required template): fatal wherever it happens.
    static void ReportDamaged(const std::string& what);

    // True once a fatal failure happened; the reason is the first one.
    static bool Damaged();
    static std::string DamageReason();
    // Forgets the damage (tests, a new run in the same process).
    static void Reset();

    // While one is alive (a scene being built and woken) every unloadable file is fatal.
    class Building
    {
    public:
        Building();
        ~Building();
        Building(const Building&) = delete;
        Building& operator=(const Building&) = delete;
    };
};

} // namespace Engine
