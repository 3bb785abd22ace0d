// snakehunt-sim: plays the game's levels headless with an autopilot (see
// lib/sim.h for the options and the output).
#include <cstdio>
#include <iostream>

#include "tools/snakehunt-sim/lib/sim.h"

int main(int argc, char** argv) {
    const sim::SimParse parsed = sim::ParseSimOptions(argc, argv);
    if (parsed.exitCode >= 0) {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message << "\n";
        return parsed.exitCode;
    }
    sim::SimReport report;
    return sim::RunSim(parsed.options, report, std::cout, std::cerr);
}
