/*
 * Writes one-line notes about how a run ended or was limited to the console error unit, in English
 * or Romanian through tr. Each note function builds its sentence from fixed pieces and numbers and
 * passes it to note. num writes a float the way report text does, but gives small magnitudes fixed
 * decimals or a scaled exponent and drops a point that has nothing after it. estimate first rounds
 * a value to four significant digits. The functions share no state, so they can be called in any
 * order.
 */
#include "reports/runnotes.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "fileio/fileio.h"
#include "model/model.h"
#include "reports/helpers.h"

namespace reports {

namespace {

using model::tr;

// A number as report text writes it (G14.7, tidied), with small ones in
// decimals down to 1.0E-4 and in the scaled exponent form below: t = 0.05,
// EPS = 1.E-10.
// A point left without decimals goes too: TT = 10, EPS = 1E-10.
std::string num(float v) {
  const float a = std::fabs(v);
  std::string t;
  // Zero, magnitudes of 0.1 and above, infinities and NaN all take the plain tidied G14.7 form.
  if (a == 0.0f || a >= 0.1f || !std::isfinite(v)) {
    t = tidyG(v);
  } else {
    static const fileio::Format SMALL("(F14.7)");
    static const fileio::Format TINY("(1P,E14.6)");
    // For example, 0.05 goes through F14.7 as "0.0500000" and is tidied to "0.05". 1.E-10 goes
    // through E14.6 with 1P as "1.000000E-10" and is tidied to "1.E-10".
    t = std::string(fileio::trimView(TIDYNUM(fileio::writes(a >= 1.0E-4f ? SMALL : TINY, {v}))));
  }
  const std::size_t point = t.find('.');
  // The point is dropped when nothing or only the exponent follows it: "10." becomes "10" and
  // "1.E-10" becomes "1E-10".
  if (point != std::string::npos && (point + 1 == t.size() || t[point + 1] == 'E')) t.erase(point, 1);
  return t;
}
std::string num(int v) { return std::to_string(v); }

// Four significant digits, for figures that are estimates.
std::string estimate(float v) {
  static const fileio::Format F("(1P,E12.3)");
  // 1P,E12.3 keeps four significant digits, and the text is parsed back so num picks the form. For
  // example, 2.44949 is written as "2.449E+00", read as 2.449 and printed as "2.449".
  return num(std::strtof(fileio::writes(F, {v}).c_str(), nullptr));
}

void note(const std::string& line) {
  static const fileio::Format F("(A)");
  // Every note goes to CONERR as a single A record.
  fileio::writef(fileio::CONERR, F, {line});
}

}  // namespace

void notePointsEnd(bool accelerogram, float from, float TT) {
  const std::string tt = num(TT), t = num(from);
  // The flag chooses between the accelerogram sentence and the load-point sentence; both report
  // the hold from t to TT.
  if (accelerogram)
    note(tr(" * The accelerogram ends before TT = ", " * Accelerograma se termina inainte de TT = ") + tt +
         tr(": the ground acceleration is held at its last value from t = ",
            ": acceleratia terenului ramane la ultima ei valoare de la t = ") +
         t + tr(" to TT.", " pana la TT."));
  else
    note(tr(" * The load points end before TT = ", " * Punctele de incarcare se termina inainte de TT = ") + tt +
         tr(": the loads are held at their last values from t = ",
            ": incarcarile raman la ultimele lor valori de la t = ") +
         t + tr(" to TT.", " pana la TT."));
}

void noteAnswerNo(int icase, float at, float last) {
  note(tr(" * Loading case ", " * Cazul de incarcare ") + num(icase) + tr(" stopped at t = ", " oprit la t = ") +
       num(at) +
       tr(" by the answer NO to the rupture question: its history stops at t = ",
          " de raspunsul NU la intrebarea de rupere: istoria lui se opreste la t = ") +
       num(last) + ".");
}

void noteAllBroken(int icase, float at, float last) {
  note(tr(" * All elements are broken at t = ", " * Toate elementele sunt rupte la t = ") + num(at) +
       tr(": loading case ", ": cazul de incarcare ") + num(icase) +
       tr(" stops there, and its history stops at t = ", " se opreste aici, iar istoria lui se opreste la t = ") +
       num(last) + ".");
}

void noteUnconverged(int steps, int LNIT, float EPS, float first, float largest) {
  // A single step takes the singular wording.
  const bool one = steps == 1;
  note(" * " + num(steps) +
       (one ? tr(" step ended at LNIT = ", " pas s-a terminat la LNIT = ")
            : tr(" steps ended at LNIT = ", " pasi s-au terminat la LNIT = ")) +
       num(LNIT) + tr(" iterations without reaching EPS = ", " iteratii fara a atinge EPS = ") + num(EPS) +
       tr(", the first at t = ", ", primul la t = ") + num(first) +
       tr("; the largest correction left is ", "; cea mai mare corectie ramasa este ") + num(largest) + ".");
}

void noteUnstable(float omega, float DT) {
  // sqrt(6) is the bound on omega*DT stated in the text, and the suggested ceiling is limit/omega:
  // omega = 1000 rad/s gives DT below 0.002449.
  const float limit = std::sqrt(6.0f);
  note(tr(" * X.KV.: DT = ", " * X.KV.: DT = ") + num(DT) +
       tr(" is beyond the stability limit: omega*DT = ", " depaseste limita de stabilitate: omega*DT = ") +
       estimate(omega * DT) +
       tr(" >= sqrt(6) = 2.449 for the highest natural frequency at step 0, omega = ",
          " >= sqrt(6) = 2.449 pentru cea mai mare frecventa proprie la pasul 0, omega = ") +
       estimate(omega) + tr(" rad/s; DT must stay below ", " rad/s; DT trebuie sa ramana sub ") +
       estimate(limit / omega) +
       ".");
}

void noteInterrupted(const std::string& signal, int icase, int step, float t) {
  // A negative step means the stop came outside the time loop; then icase and t are not shown.
  const std::string where =
      step < 0 ? tr(" outside the time loop: ", " in afara buclei de timp: ")
               : tr(" in step ", " in pasul ") + num(step) + " (t = " + num(t) +
                     tr(") of loading case ", ") al cazului de incarcare ") + num(icase) +
                     tr(": the steps before it are complete, and ", ": pasii dinaintea lui sunt completi, iar ");
  // Both forms of where end mid-sentence, so the closing clause about the Output File completes
  // either one.
  note(tr(" * Stopped by ", " * Oprit de ") + signal + where +
       tr("the Output File ends at its last complete line.", "fisierul de rezultate se termina la ultima linie completa."));
}

}  // namespace reports
