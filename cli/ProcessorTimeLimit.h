// ProcessorTimeLimit: the bound that --timeout puts on the processor time of a batch run.
#pragma once

/// Counts the processor time of the whole program, from Start on. The run asks GoOn after every clock
/// update and scan, which costs only the reading of a flag that a timer signal sets.
class TProcessorTimeLimit {
public:
    /// Starts the count of `seconds` of processor time (greater than 0). One limit per program.
    static void Start(double seconds);
    /// False once the time is used up; the run then stops there.
    static bool GoOn();
    /// True when GoOn has stopped a run.
    static bool StoppedTheRun();
};
