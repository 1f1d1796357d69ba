#pragma once

// Tolerances handed to the kernel's Boolean, repair and hollow-solid operations. Boolean builders use
// fuzzyValue; shape repair uses the other three. Every holder starts from these defaults.
struct AlgoPrecision {
    AlgoPrecision() = default;
    virtual ~AlgoPrecision() = default;

    double precision = 1e-7;
    double fuzzyValue = 0.0;
    double maxTolerance = 1e-3;
    double minTolerance = 1e-3;
};
