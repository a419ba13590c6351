#pragma once

namespace Engine
{

// Registers the UI properties animation clips may drive (idempotent; RegisterEngineComponents calls it):
//   "alpha"                    the CanvasGroup's alpha, or without a group the alpha of the Image's and Text's colour
//   "interactable"             the CanvasGroup's interactable (on from 0.5 up): a group switched off takes no touch
//   "fill"                     the Image's fillAmount
//   "anchoredPosition.x/y"     the RectTransform's anchoredPosition
//   "sizeDelta.x/y"            the RectTransform's sizeDelta
//   "color.r/g/b/a"            a channel of the Image's and Text's colour
// An object without the component a property needs is warned about once (per property and object path).
void RegisterUiAnimationProperties();

} // namespace Engine
