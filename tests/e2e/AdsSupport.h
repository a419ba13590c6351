#pragma once

#include "engine/host/Harness.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

#include "sdk/ads/AdMediation.h"
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// What the ad network's stand-in drew, pressed the way a finger would.
namespace AdsSupport
{

inline Engine::GameObject* AdWidget(Engine::Harness& h, const std::string& ad, const std::string& widget = "")
{
    std::string path = std::string(Sdk::AdMediation::CANVAS_NAME) + "/" + ad;
    if (!widget.empty())
    {
        path += "/" + widget;
    }
    return h.World().Find(path);
}

// Taps the widget's centre; false when it is not on the screen.
inline bool TapAd(Engine::Harness& h, const std::string& ad, const std::string& widget)
{
    Engine::GameObject* object = AdWidget(h, ad, widget);
    if (!object || !object->ActiveInHierarchy())
    {
        return false;
    }
    h.Tap(object->GetComponent<Engine::Graphic>()->ScreenRect().Center());
    return true;
}

// Waits for the interstitial's close button and presses it.
inline bool CloseInterstitial(Engine::Harness& h)
{
    const bool shown = h.StepUntil(
        [&] {
            auto* close = AdWidget(h, Sdk::AdMediation::INTERSTITIAL_NAME, Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME);
            return close && close->ActiveInHierarchy();
        },
        10.0f);
    return shown && TapAd(h, Sdk::AdMediation::INTERSTITIAL_NAME, Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME);
}

// Presses the rewarded video's close button after `watchSeconds` of it.
inline bool CloseRewardedAfter(Engine::Harness& h, float watchSeconds)
{
    if (Sdk::AdMediation::FullScreenAdOnScreen() != Sdk::AdFormat::Rewarded)
    {
        return false;
    }
    h.StepSeconds(watchSeconds);
    return TapAd(h, Sdk::AdMediation::REWARDED_NAME, Sdk::AdMediation::REWARDED_CLOSE_NAME);
}

inline bool WatchRewardedToEnd(Engine::Harness& h)
{
    return CloseRewardedAfter(h, static_cast<float>(Sdk::AdMediation::Settings().VideoSeconds) + 0.1f);
}

// The ad network's record, one JSON line each.
inline std::vector<std::string> AdsRecord()
{
    std::vector<std::string> lines;
    std::ifstream in(Sdk::AdMediation::RecordFile());
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

inline int CountRecords(const std::string& needle)
{
    int count = 0;
    for (const std::string& line : AdsRecord())
    {
        count += line.find(needle) != std::string::npos ? 1 : 0;
    }
    return count;
}

} // namespace AdsSupport
