#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace padloom
{

// Helpers for the editor component tests: mouse events as the framework delivers them, and
// renders that the tests inspect and that are written out for a person to look at.
namespace editortest
{
    constexpr int editorWidth = 585; // the main panel's editor area
    constexpr int editorHeight = 240;

    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
    inline const juce::ModifierKeys middleButton { juce::ModifierKeys::middleButtonModifier };
    inline const juce::ModifierKeys shiftKey { juce::ModifierKeys::shiftModifier };
    inline const juce::ModifierKeys ctrlKey { juce::ModifierKeys::ctrlModifier };

    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods = leftButton, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto where = position.toFloat();

        return { juce::Desktop::getInstance().getMainMouseSource(),
                 where,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &component,
                 &component,
                 now,
                 where,
                 now,
                 clicks,
                 false };
    }

    using PlacedControls = std::vector<std::pair<juce::Component*, juce::Rectangle<int>>>;

    inline void expectPlacedAndVisible (const juce::Component& parent, const PlacedControls& controls)
    {
        for (const auto& [control, bounds] : controls)
        {
            EXPECT_EQ (control->getBounds(), bounds) << control->getName();
            EXPECT_TRUE (control->isVisible()) << control->getName();
            EXPECT_EQ (control->getParentComponent(), &parent) << control->getName();
        }
    }

    template <typename Table>
    auto entriesOf (const Table& table)
    {
        std::vector<decltype (table[0])> entries;

        for (int i = 0; i < Table::size; ++i)
            entries.push_back (table[i]);

        return entries;
    }

    // Paints the component with its children and writes the picture to
    // editor-renders/<name>.png in the working directory.
    inline juce::Image render (juce::Component& component, const juce::String& name)
    {
        auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-renders");
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();

        if (juce::FileOutputStream stream (file); stream.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, stream);

        return image;
    }

    inline juce::Colour colourAt (const juce::Image& image, juce::Point<int> p)
    {
        return image.getPixelAt (p.x, p.y);
    }

    // Counts the repaints a visible component asks for: each one invalidates the component's
    // cached image, which this stands in for. The component owns it; it draws nothing.
    class RepaintCounter : public juce::CachedComponentImage
    {
    public:
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            ++repaints;
            return false;
        }
        bool invalidate (const juce::Rectangle<int>&) override
        {
            ++repaints;
            return false;
        }
        void releaseResources() override {}

        int repaints = 0;
    };

    using Changes = std::vector<std::pair<const char*, std::function<void()>>>;

    // After each change, once the model's change messages are delivered as the message loop
    // would deliver them, the editor has asked to be repainted. Leaves the editor unable to render.
    inline void expectARepaintAfterEach (juce::Component& editor, juce::ChangeBroadcaster& model, const Changes& changes)
    {
        auto* counter = new RepaintCounter();
        editor.setVisible (true);
        editor.setCachedComponentImage (counter);

        for (const auto& [what, change] : changes)
        {
            model.dispatchPendingMessages();
            counter->repaints = 0;

            change();
            model.dispatchPendingMessages();

            EXPECT_GT (counter->repaints, 0) << what;
        }
    }
}

} // namespace padloom
