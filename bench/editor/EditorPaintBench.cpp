// Cost of one full paint of the real editor (frame, page, every child) into an image, per
// page at 100 % and 150 %. The timer repaints the whole window 24 times a second.
// editorPaint is that steady repaint; editorPaintWhileMorphing moves a parameter the
// oscillator card draws before each paint (the card is redrawn); editorPaintAfterLayout
// lays the page out again first, as a page change or a resize does, so everything is
// drawn anew. Needs a display: xvfb-run -a kelvane_editor_bench

#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
// Kept out of line so a profiler can count exactly one paint:
// valgrind --tool=callgrind --toggle-collect='*paintOnce*' kelvane_editor_bench --benchmark_min_time=0
[[gnu::noinline]] void paintOnce (juce::Component& editor, juce::Image& image)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}

enum class Before
{
    nothing,
    morphing,
    layout
};

void paintEditor (benchmark::State& state, Before before)
{
    const auto page = (EditorPage) state.range (0);
    const double scale = (double) state.range (1) / 100.0;
    KelvaneProcessor processor;
    KelvaneEditor editor (processor);
    editor.setSize (juce::roundToInt (1120 * scale), juce::roundToInt (880 * scale));
    editor.showPage (page);
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    {
        // The first paint loads the fonts' glyphs; the timer's repaints find them cached.
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
    auto* morph = processor.parameters.getParameter ("morph");
    int step = 0;
    for (auto _ : state)
    {
        if (before == Before::morphing)
            morph->setValueNotifyingHost ((float) (++step % 2) * 0.5f + 0.25f);
        else if (before == Before::layout)
            editor.resized();
        paintOnce (editor, image);
        benchmark::ClobberMemory();
    }
}

void editorPaint (benchmark::State& state)
{
    paintEditor (state, Before::nothing);
}
void editorPaintWhileMorphing (benchmark::State& state)
{
    paintEditor (state, Before::morphing);
}
void editorPaintAfterLayout (benchmark::State& state)
{
    paintEditor (state, Before::layout);
}

void pagesAndScales (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "page", "percent" });
    for (int page = 0; page < numEditorPages; ++page)
        for (int percent : { 100, 150 })
            b->Args ({ page, percent });
}
BENCHMARK (editorPaint)->Apply (pagesAndScales)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaintWhileMorphing)->Apply (pagesAndScales)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaintAfterLayout)->Apply (pagesAndScales)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
