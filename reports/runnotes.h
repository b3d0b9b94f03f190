// Lines that say how a run went where it did not go as asked: each is one
// line on the console and on standard error, in the run's language, and
// none reaches the Output File. Times are written as report text writes a
// number (G14.7, tidied).
#pragma once
#include <string>

namespace reports {

// The load points (or the accelerogram) ended before TT: the loads (or the
// ground acceleration) are held at their values of t = `from` up to TT.
void notePointsEnd(bool accelerogram, float from, float TT);
// A loading case abandoned at t = `at` by the answer NO to the rupture
// question, or because every element is broken; its history stops at
// t = `last`.
void noteAnswerNo(int icase, float at, float last);
void noteAllBroken(int icase, float at, float last);
// `steps` steps of the case ended at LNIT iterations with a correction above
// EPS; the first at t = `first`, `largest` the largest correction left.
void noteUnconverged(int steps, int LNIT, float EPS, float first, float largest);
// X.KV.: omega*DT >= sqrt(6) for the estimate omega of the highest natural
// frequency at step 0.
void noteUnstable(float omega, float DT);
// The run was stopped by the signal named `signal` (SIGINT, ...): at step
// `step` (time t) of loading case `icase`, or, with step < 0, outside the
// time loop.
void noteInterrupted(const std::string& signal, int icase, int step, float t);

}  // namespace reports
