#include "editor/StaticLayer.h"

#include <utility>

namespace
{
constexpr int clipMargin = 2;

// A child's area in its parent, one pixel wider all round for anti-aliased edges.
juce::Rectangle<int> areaInParent (const juce::Component& child)
{
    return child.getBoundsInParent().expanded (1);
}
} // namespace

// Stands in for a baked child's own image: draws nothing and forwards its repaints.
class StaticLayer::Hook : public juce::CachedComponentImage
{
public:
    Hook (StaticLayer& layerToTell, juce::Component& bakedChild) : layer (layerToTell), child (bakedChild) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        layer.invalidate (areaInParent (child));
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
    void releaseResources() override {}

private:
    StaticLayer& layer;
    juce::Component& child;
};

StaticLayer::StaticLayer (juce::Component& ownerToCache) : owner (ownerToCache) {}

StaticLayer::~StaticLayer()
{
    for (auto& b : baked)
        if (auto* child = b.child.getComponent())
            child->setCachedComponentImage (nullptr);
}

void StaticLayer::bake (juce::Component& child)
{
    jassert (child.getParentComponent() == &owner);
    // An opaque child is clipped out of the owner's paint, which is where its pixels now
    // come from. (Set after the child's colours: the keyboard sets it from them.)
    child.setOpaque (false);
    baked.push_back ({ &child, child.isVisible(), areaInParent (child) });
    child.setCachedComponentImage (new Hook (*this, child));
    invalidate (areaInParent (child));
}

bool StaticLayer::isBaked (const juce::Component& child) const
{
    for (const auto& b : baked)
        if (b.child.getComponent() == &child)
            return true;
    return false;
}

void StaticLayer::invalidate (juce::Rectangle<int> area)
{
    stale.add (area.getIntersection (owner.getLocalBounds()));
}

void StaticLayer::invalidateAll()
{
    stale = owner.getLocalBounds();
}

// Moves and visibility changes repaint the parent, not the child: compare instead.
void StaticLayer::noteMovedChildren()
{
    for (auto& b : baked)
        if (const auto* child = b.child.getComponent())
        {
            const bool visible = child->isVisible();
            const auto area = areaInParent (*child);
            if (visible != b.visible || area != b.area)
            {
                invalidate (b.area);
                invalidate (area);
                b.visible = visible;
                b.area = area;
            }
        }
}

// The ordinary pass's drawing of one child, for the baked ones in their z-order.
void StaticLayer::paintBakedChildren (juce::Graphics& g) const
{
    for (auto* child : owner.getChildren())
    {
        if (! child->isVisible() || ! isBaked (*child))
            continue;
        juce::Graphics::ScopedSaveState keep (g);
        if (child->isTransformed())
            g.addTransform (child->getTransform());
        else if (! g.getClipBounds().intersects (child->getBounds()))
            continue;
        if (g.reduceClipRegion (child->getBounds()))
        {
            g.setOrigin (child->getPosition());
            child->paintEntireComponent (g, false);
        }
    }
}

void StaticLayer::draw (juce::Graphics& g, const std::function<void (juce::Graphics&)>& paintOwner)
{
    // The owner's paint keeps its transform and font to itself, as in the ordinary pass.
    const auto paintAll = [&] (juce::Graphics& target) {
        {
            juce::Graphics::ScopedSaveState keep (target);
            paintOwner (target);
        }
        paintBakedChildren (target);
    };
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        paintAll (g);
        return;
    }

    noteMovedChildren();
    const auto size = owner.getLocalBounds();
    if (image.getBounds() != size)
    {
        image = juce::Image (juce::Image::RGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), false);
        invalidateAll();
    }
    if (! stale.isEmpty())
    {
        // Painting may mark areas stale again; those wait for the next paint.
        auto areas = std::exchange (stale, {});
        areas.consolidate();
        for (const auto& area : areas)
        {
            // Where a clip cuts a shape, the clip's last column and row can come out partly
            // covered. So each area is drawn under a clip with a margin, and the margin's
            // previous pixels are put back afterwards: only the area itself changes.
            const auto padded = area.expanded (clipMargin).getIntersection (size);
            juce::RectangleList<int> margin (padded);
            margin.subtract (area);
            const auto kept = margin.isEmpty() ? juce::Image() : image.getClippedImage (padded).createCopy();
            juce::Graphics layer (image);
            {
                juce::Graphics::ScopedSaveState clipped (layer);
                if (layer.reduceClipRegion (padded))
                    paintAll (layer);
            }
            if (kept.isValid() && layer.reduceClipRegion (margin))
                layer.drawImageAt (kept, padded.getX(), padded.getY());
        }
    }
    g.drawImageAt (image, 0, 0);
}
