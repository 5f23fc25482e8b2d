// Test support: a model assembled from text, for the graph, warning and theory tests.
#pragma once

#include "UAsm.h"
#include "USimulator.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

/// Assembles source (lines joined with CR LF); true when it assembled without errors.
inline bool AssembleText(const std::string& source)
{
    std::unique_ptr<TMSLst> listing;
    const bool errors = AssembleSource(source, [](int) { return std::optional<std::string>("message"); }, listing);
    if (errors)
        std::cerr << listing->Text();
    return !errors;
}

/// A host that answers nothing and shows nothing.
class TSilentHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string&) override {}
    void Beep() override {}
    int HostWidth() const override { return 800; }
};

/// Runs the model of the last assembly to its end.
inline void RunAssembled()
{
    TSilentHost host;
    RunSimulation(host, AssembledModel(), "GPSS.ERR");
}

inline std::filesystem::path SourceRoot()
{
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    return root ? std::filesystem::path(root) : std::filesystem::path(".");
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
