// BenchHost: the host of a benchmark's runs, which shows nothing but the error messages.
#pragma once

#include "USimulator.h"

#include <iostream>
#include <string>

/// A workload that stops with an error is worth knowing about; nothing else is shown.
class TQuietHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string& text) override
    {
        if (text.rfind("****", 0) == 0)
            std::cerr << text << '\n';
    }
    void Beep() override {}
    int HostWidth() const override { return 800; }
};
