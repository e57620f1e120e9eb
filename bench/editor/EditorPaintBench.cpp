// Cost of one full paint of the real editor (frame, page, every child) into an image, per
// page at 100 % and 150 %. The timer repaints the whole window 24 times a second.
// Needs a display: xvfb-run -a kelvane_editor_bench

#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
void editorPaint (benchmark::State& state)
{
    const auto page = (EditorPage) state.range (0);
    const double scale = (double) state.range (1) / 100.0;
    KelvaneProcessor processor;
    KelvaneEditor editor (processor);
    editor.setSize (juce::roundToInt (1120 * scale), juce::roundToInt (880 * scale));
    editor.showPage (page);
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}

void pagesAndScales (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "page", "percent" });
    for (int page = 0; page < numEditorPages; ++page)
        for (int percent : { 100, 150 })
            b->Args ({ page, percent });
}
BENCHMARK (editorPaint)->Apply (pagesAndScales)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
