// The processor the program runs on: the instruction-set families that its
// kernels come in, and the CPUs the process may use.
#pragma once
#include <string>

namespace platform {

// The families of x86-64 instruction sets that the kernels are built for,
// each running everything of the one before it: the 64-bit baseline (SSE2),
// AVX2 (8 lanes of single precision), AVX-512 (16 lanes and masks: F, DQ,
// BW and VL, with BMI2).
enum class Isa { Baseline, Avx2, Avx512 };

const char* isaName(Isa isa);  // "baseline", "avx2", "avx512"

// The widest family that both the processor and the system (which must
// save the registers of the wider sets) run.
Isa widestIsa();

// The family of the kernels: the widest one that runs, or the one that the
// environment variable VELKOR_KERNELS names ("baseline", "avx2", "avx512")
// when the processor runs it. A form it cannot run, or a name that is not a
// form, gives one line on standard error and the widest family. Chosen once,
// at the first call.
Isa kernelIsa();

// The rule of kernelIsa(): `forced` is the variable's value (nullptr or ""
// when it is not set); `note` receives the line for standard error, or "".
Isa chooseIsa(const char* forced, Isa widest, std::string& note);

// The CPUs the process may run on: those of its affinity mask (taskset), no
// more than its control group's CPU quota allows (cgroup v2 "cpu.max", v1
// "cpu.cfs_quota_us" over "cpu.cfs_period_us", along the group's path and
// its parents), at least 1. Read anew at every call.
int usableCpus();

// The CPUs that a quota allows: "QUOTA PERIOD" in microseconds, rounded up;
// 0 for no limit ("max", a quota of -1, or text that is not a quota).
int cpusOfLimit(const std::string& quotaAndPeriod);

}  // namespace platform
