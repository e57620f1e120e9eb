#pragma once
// StaticLayer: the pixels of a component that change rarely, kept in one image of the
// component's size. The owner's own painting and its "baked" children (labels, combo
// boxes, buttons, the keyboard) are rendered into the image once; afterwards only the
// parts marked stale are rendered again, each under a clip, so every pixel comes out
// exactly as a direct paint would set it. A paint then copies the image and lets the
// live children (knobs, sliders) draw on top.
//
// A baked child draws nothing in the ordinary pass: its repaints mark its area stale
// here instead. Baked children must sit below the live ones wherever the two overlap,
// as they are drawn first. When the context is scaled (a display scale other than 1),
// the image would be resampled, so `draw` paints the owner and the baked children
// straight into the context instead. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class StaticLayer
{
public:
    explicit StaticLayer (juce::Component& owner);
    ~StaticLayer();

    // `child` (a direct child of the owner, its colours set) is drawn into the layer from
    // now on; it is marked non-opaque so that the owner's paint covers its area.
    void bake (juce::Component& child);

    // Areas in the owner's coordinates (pixels at scale 1) whose pixels must be redrawn.
    void invalidate (juce::Rectangle<int> area);
    void invalidateAll();

    // Refreshes the stale parts with `paintOwner` (the owner's own drawing) followed by the
    // baked children, then draws the layer into `g`.
    void draw (juce::Graphics& g, const std::function<void (juce::Graphics&)>& paintOwner);

private:
    class Hook;
    struct Baked
    {
        juce::Component::SafePointer<juce::Component> child;
        bool visible = false;
        juce::Rectangle<int> area; // in the owner, at the last look
    };

    void noteMovedChildren();
    void paintBakedChildren (juce::Graphics&) const;
    bool isBaked (const juce::Component&) const;

    juce::Component& owner;
    std::vector<Baked> baked;
    juce::Image image;
    juce::RectangleList<int> stale;

    JUCE_DECLARE_NON_COPYABLE (StaticLayer)
};
