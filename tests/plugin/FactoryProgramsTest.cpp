// The factory bank as the host sees it: one shared program list for every processor.

#include "shell/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

// Each processor selects program 0 while it is constructed, so constructing two at once
// races two first uses of the bank; both must see the same finished list.
TEST (FactoryPrograms, ProcessorsBuiltOnTwoThreadsListTheSamePrograms)
{
    std::unique_ptr<KelvaneProcessor> a, b;
    std::thread other ([&] { a = std::make_unique<KelvaneProcessor>(); });
    b = std::make_unique<KelvaneProcessor>();
    other.join();

    ASSERT_EQ (a->getNumPrograms(), 240);
    EXPECT_EQ (a->getProgramName (0), "Root Pressure");
    EXPECT_EQ (a->getProgramName (124), "Midnight 303");
    EXPECT_EQ (a->getProgramName (239), "Goa Dawn Reply");
    EXPECT_EQ (a->getProgramName (-1), "");
    for (int i = 0; i < 240; ++i)
        EXPECT_EQ (a->getProgramName (i), b->getProgramName (i)) << i;

    std::thread host ([&] { a->setCurrentProgram (124); });
    b->setCurrentProgram (239);
    host.join();
    EXPECT_EQ (a->parameters.getRawParameterValue ("filterSelect")->load(), 6.0f);
    EXPECT_EQ (b->parameters.getRawParameterValue ("arpRate")->load(), 0.0f);
    EXPECT_EQ (b->getCurrentProgram(), 239);
}
