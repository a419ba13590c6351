/*
 * Binds an image's scene fields and keeps its fill settings valid. An out-of-range amount is
 * corrected when it is set, while an origin that does not fit the method stays stored and is
 * resolved on each query.
 */
#include "engine/ui/Image.h"

namespace Engine
{

Image::Image()
    : Graphic(Color(1.0f))
{}

void Image::Reflect(TypeBuilder<Image>& type)
{
    // Colour and fill amount go through their setters: the colour is private to Graphic, and a
    // loaded amount of 1.5 must become 1.
    type.Field("sprite", &Image::Sprite)
        .Custom("color", [](Image& i, const FieldValue& v) { i.SetColor(v.AsVec4()); })
        .Field("fillMethod", &Image::FillMethod)
        .Custom("fillAmount", [](Image& i, const FieldValue& v) { i.SetFillAmount(v.AsFloat()); })
        .Field("fillOrigin", &Image::FillOrigin)
        .Field("fillClockwise", &Image::FillClockwise)
        .Field("preserveAspect", &Image::PreserveAspect)
        .Field("raycastTarget", &Image::RaycastTarget);
}

void Image::SetFillAmount(float amount)
{
    _fillAmount = Clamp01(amount);
}

ImageFillOrigin Image::EffectiveFillOrigin() const
{
    switch (FillMethod)
    {
        case ImageFillMethod::Horizontal:
            // An origin from the other axis falls back, so Bottom on a Horizontal fill gives Left.
            return FillOrigin == ImageFillOrigin::Right ? ImageFillOrigin::Right : ImageFillOrigin::Left;
        case ImageFillMethod::Vertical:
            return FillOrigin == ImageFillOrigin::Top ? ImageFillOrigin::Top : ImageFillOrigin::Bottom;
        case ImageFillMethod::Radial360:
            return FillOrigin == ImageFillOrigin::Default ? ImageFillOrigin::Bottom : FillOrigin;
        case ImageFillMethod::None:
            break;
    }
    return FillOrigin;
}

} // namespace Engine
