// How a label is fitted into its box: kept at its size when it fits, broken into lines where the box is tall
// enough, shrunk no further than its minimum, and reported as overflowing when even that is too big.
#include "engine/render/TextFitter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using Engine::TextFitRequest;

// Adds one to the number of breaks, so a text with two breaks gives 3 and an empty text still
// counts as one line.
int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

TEST(TextFitter, ShrinksWrapsOrReportsOverflowAsTheBoxAllows)
{
    Engine::TextRasterizer rasterizer(Engine::FontFiles::Default());
    ASSERT_TRUE(rasterizer.HasPrimaryFont());
    Engine::TextFitter fitter(rasterizer);
    // The box heights below are multiples of this measured height, so the cases do not depend on
    // the metrics of the font that was found. It is measured at 40 and in bold to match the
    // requests.
    const int oneLine = rasterizer.Measure("Ag", 40, true).Height;

    struct Case
    {
        const char* Name;
        const char* Text;
        int MinPixels;
        bool Wrap;
        int BoxWidth;
        int BoxHeight;
        int ExpectedLines;
        bool ShrinksBelowItsSize;
        bool Fits;
    };

    // The two overflow cases differ in their minimum: 40 equals the requested size and leaves no
    // room to shrink, while 30 lets the text shrink first and it still does not fit a width of
    // 150.
    const Case cases[] = {
        {"a short title keeps its size", "Level", 20, true, 400, oneLine, 1, false, true},
        {"a long title shrinks on one line", "Уровень не пройден", 20, false, 260, oneLine, 1, true, true},
        {"a long body breaks into lines in a tall box", "Rate us and tell us what you think!", 20, true, 300,
         oneLine * 3, 3, false, true},
        {"Chinese breaks between characters", "给我们评分，告诉我们您的想法！", 20, true, 330, oneLine * 4, 2, false,
         true},
        {"a label without a minimum overflows instead of shrinking", "Touchez pour commencer", 40, false, 200, oneLine,
         1, false, false},
        {"too long even at the minimum overflows", "Progress can't be saved on this device at all, ever", 30, false,
         150, oneLine, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TextFitRequest request;
        request.Text = c.Text;
        request.Pixels = 40;
        request.MinPixels = c.MinPixels;
        request.Wrap = c.Wrap;
        request.Bold = true;
        request.BoxWidth = c.BoxWidth;
        request.BoxHeight = c.BoxHeight;
        const Engine::TextFit& fit = fitter.Fit(request);
        EXPECT_EQ(Lines(fit.Lines), c.ExpectedLines) << fit.Lines;
        EXPECT_EQ(fit.Pixels < 40, c.ShrinksBelowItsSize) << fit.Pixels;
        EXPECT_GE(fit.Pixels, c.MinPixels);
        EXPECT_EQ(fit.Fits, c.Fits);
        // An overflowing text may be larger than its box, so the measured size is held to the box
        // only when the fit succeeded.
        if (fit.Fits)
        {
            EXPECT_LE(fit.Width, c.BoxWidth);
            EXPECT_LE(fit.Height, c.BoxHeight);
        }
    }
}

TEST(TextFitter, LinesNeverStartWithClosingPunctuation)
{
    Engine::TextRasterizer rasterizer(Engine::FontFiles::Default());
    Engine::TextFitter fitter(rasterizer);
    // Narrow enough that the text needs several lines, at every width from there on.
    for (int width = 60; width < 400; width += 7)
    {
        SCOPED_TRACE(width);
        const std::string lines = fitter.Wrap("問題が発生しました。もう一度お試しください。", 24, false, width);
        // Looks at what follows each break; the start of the first line follows no break and is
        // not checked.
        for (size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at + 1))
        {
            // Both marks take three bytes in UTF-8, so comparing three bytes tests one whole
            // character. A break at the very end leaves an empty rest, which compares as
            // different.
            EXPECT_NE(lines.compare(at + 1, 3, "。"), 0) << lines;
            EXPECT_NE(lines.compare(at + 1, 3, "、"), 0) << lines;
        }
    }
}

} // namespace
