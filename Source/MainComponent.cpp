/*
 * Gives the panel its starting size and fills it with the look-and-feel's window background;
 * resizing moves nothing.
 */
#include "MainComponent.h"

MainContentComponent::MainContentComponent()
{
    setSize (600, 600);
}

MainContentComponent::~MainContentComponent() = default;

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainContentComponent::resized()
{
}
