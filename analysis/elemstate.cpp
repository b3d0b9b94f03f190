// Element states and the five-segment material law.
#include "analysis/elemstate.h"

#include <cmath>
#include <span>
#include <string>

#include "analysis/assembly.h"
#include "analysis/entrytools.h"
#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/steps.h"
#include "reports/helpers.h"

namespace analysis {

namespace {

constexpr int OUT = 2;    // Output File
constexpr int DIAG = 11;  // diagnostics of a chord that is not a number

struct Texts {
  const char* start;
  const char* middle;
  const char* ask1;
  const char* ask3;
  const char* allBroken;
};
const Texts RO_TEXTS{" * Elementul", " este rupt. Sigma =", "** Element(e) rupt(e).",
                     "Vreti sa continuati?: ",
                     " ** TOATE ELEMENTELE S-AU RUPT. SE ABANDONEAZA CAZUL CURENT DE INCARCARE."};
const Texts EN_TEXTS{" * Element", " is broken. Sigma =", "** Broken Element(s).",
                     "Would You Like to Continue?: ",
                     " ** ALL ELEMENTS ARE BROKEN. CURRENT LOADING CASE IS LEFT OFF"};

// Law tables of one material type: end strain, end stress and modulus of
// segment k = 1..5, with strain and stress 0 at k = 0.
struct Law {
  const model::Fix2<REAL, 5, 5>& eps;
  const model::Fix2<REAL, 5, 5>& sig;
  const model::Fix2<REAL, 5, 5>& mod;
  int t;
  REAL e(int k) const { return k == 0 ? 0.0f : eps(t, k); }
  REAL s(int k) const { return k == 0 ? 0.0f : sig(t, k); }
  REAL E(int k) const { return mod(t, k); }
};

// The rupture line on the console and in the Output File.
void reportRupture(const Texts& tx, int e, REAL sig, REAL time) {
  static const fileio::Format F("(A,I<1>,A,1P,E10.3,A,1P,E10.3,A)");
  const std::string start = std::string(fileio::trimView(tx.start)) + " ";
  const int w = reports::INTWIDTH(e);
  fileio::writef(fileio::CON, F, {start, e, tx.middle, sig, "; t =", time, " (sec)"}, {w});
  fileio::writef(OUT, F, {start, e, tx.middle, sig, "; t =", time, " (sec)"}, {w});
}

LawStart lawStart(const STATEREC& s) { return {s.ISEG, s.SIGREF, s.LAMREF}; }

// The state at the end of the previous step; before the first step the
// state as it stands.
LawStart startOf(const Model& m, int e, const STATEREC& st, const Assembly& a) {
  if (m.IDT == 0) return lawStart(st);
  if (const LawStart* kept = a.lawStart(e)) return *kept;
  STATEREC from;
  model::readState(m.IDT - 1, e, from);
  return lawStart(from);
}

// New state of an unbroken element e of type t from the displacements of
// step IDT. The law starts from the segment and the reference point of
// `from`, the state at the end of the previous step, so that the calls of
// one step do not depend on one another; the segment reached is kept in st.
// `motion` holds the "u01.unf" records of step IDT; the write of a
// diagnostic first lets `pending` write the records computed before it.
template <class Pending>
void updateElement(const Model& m, int e, int t, int mode, const LawStart& from, const model::NodeStep& motion,
                   Pending& pending, STATEREC& st) {
  const ELEMREC& el = m.ELEMS(e);
  const int n = m.NGL;
  const REAL* xi = motion.node(el.IN);  // the displacements lead each record
  const REAL* xj = motion.node(el.FN);
  const bool comp = t >= 2 && st.SIG < 0.0f;
  double c[MAXDIR];
  double q = 0.0;
  for (int k = 0; k < n; ++k) {
    c[k] = quot(dbl(xj[k]) - dbl(xi[k]), dbl(el.L0)) + dbl(el.COS0(k + 1));
    q += c[k] * c[k];
  }
  if (std::isnan(q)) {
    pending.write(e - 1);
    fileio::write(DIAG, {e});
    fileio::write(DIAG, {std::span<const REAL>(xi, n), std::span<const REAL>(xj, n)});
  }
  const double root = std::sqrt(q);
  const REAL lam = static_cast<REAL>(root);
  for (int k = 0; k < n; ++k) st.CHORD(k + 1) = static_cast<REAL>(c[k]);
  st.ISEG = from.ISEG;
  st.SIGREF = from.SIGREF;
  st.LAMREF = from.LAMREF;
  const REAL de = static_cast<REAL>(dbl(el.E0FAC) * (root - dbl(st.LAMREF)));
  if (comp)
    LAWCOMP(t, de, st.ISEG, st.SIGREF, st.SIG, st.ET);
  else
    LAWTENS(t, de, st.ISEG, st.SIGREF, st.SIG, st.ET);
  // Coinciding end nodes leave the element without a direction: no force.
  st.NAX = quot(el.AREA * st.SIG, lam);
  // A slack cable keeps its reference point, so that it tightens again at
  // its own zero-stress length.
  const bool slack = t == 1 && st.NAX < 0.0f;
  if (slack) {
    st.NAX = 0.0f;
    st.SIG = 0.0f;
  }
  if (mode != 0 && !slack && st.SIG * de >= 0.0f) {
    st.LAMREF = lam;
    st.SIGREF = st.SIG;
  }
  st.LAMBDA = lam;
}

// The "el.unf" records of step IDT that a call has computed: written
// together, and before anything that may end the run (a diagnostic or a
// rupture line that cannot be written, an element without a material type),
// so that the file then holds the records of the elements before it, as
// when every record is written as soon as it is computed.
class PendingStates {
 public:
  explicit PendingStates(const Model& m) : m_(m) {}
  void write(int upTo) {
    model::writeStates(m_.IDT, m_.STATES, written_ + 1, upTo);
    if (upTo > written_) written_ = upTo;
  }

 private:
  const Model& m_;
  int written_ = 0;
};

// The broken-element question and the all-broken end, once any element is
// broken. Returns the status.
REAL brokenEnd(Model& m, const Texts& tx, int broken) {
  if (m.ASKBRK) {
    const std::string text = std::string(tx.ask1) + "\n\n" + tx.ask3;
    const platform::Answer a =
        platform::messageBox(text, "VEK Message", platform::Buttons::YESNO, true, true);
    m.ASKBRK = false;
    if (a == platform::Answer::NO) return -1.0f;
  }
  if (broken == m.NEL) {
    static const fileio::Format F("(/,/,A,/,/,/)");
    fileio::writef(OUT, F, {tx.allBroken});
    return -1.0f;
  }
  return 0.0f;
}

}  // namespace

void LAWTENS(const int& t, const REAL& de, int& s, const REAL& sigr, REAL& sig, REAL& Et) {
  const Model& m = M();
  const Law L{m.STRAIN, m.SIGMA, m.Y0, t};
  const int k = s + 1;
  const REAL er = L.e(k - 1) + (sigr - L.s(k - 1)) / L.E(k);
  REAL e0 = er, s0 = sigr, slope = L.E(k);
  if (!(L.e(k) - er > de)) {
    bool rupture = s == 4;
    if (!rupture && L.e(k + 1) - er > de) {
      s = s + 1;
      e0 = L.e(k), s0 = L.s(k), slope = L.E(k + 1);
    } else if (!rupture && s != 3) {
      s = s + 2;
      e0 = L.e(k + 1), s0 = L.s(k + 1), slope = L.E(k + 2);
    } else {
      rupture = true;
    }
    if (rupture) {
      s = -1;
      Et = L.E(5);
      sig = L.s(5) + ((de + er) - L.e(5)) * L.E(5);
      return;
    }
  }
  if (de < 0.0f) slope = L.E(1);
  Et = slope;
  sig = s0 + ((de + er) - e0) * slope;
}

void LAWCOMP(const int& t, const REAL& de, int& s, const REAL& sigr, REAL& sig, REAL& Et) {
  const Model& m = M();
  const Law L{m.STRAIN_, m.SIGMA_, m.Y0_, t};
  const int k = s + 1;
  const REAL er = L.e(k - 1) - (L.s(k - 1) - sigr) / L.E(k);
  if (de >= 0.0f) {
    sig = sigr + de * L.E(1);
    Et = L.E(1);
    return;
  }
  const REAL en = de + er;
  if (en > L.e(k)) {
    sig = sigr + (en - er) * L.E(k);
    Et = L.E(k);
    return;
  }
  if (s != 4 && en > L.e(k + 1)) {
    s = s + 1;
    sig = L.s(k) + (en - L.e(k)) * L.E(k + 1);
    Et = L.E(k + 1);
  } else if (s != 4 && s != 3) {
    s = s + 2;
    sig = L.s(k + 1) + (en - L.e(k + 1)) * L.E(k + 2);
    Et = L.E(k + 2);
  } else {
    s = -1;
    Et = L.E(5);
    sig = L.s(5) + (en - L.e(5)) * L.E(5);
  }
}

void ELEMSTATE(const int& mode, REAL& status, const Assembly& a) {
  Model& m = M();
  status = 0.0f;
  const Texts& tx = m.LANGRO ? RO_TEXTS : EN_TEXTS;
  if (m.NEL < 1) return;
  model::NodeStep motion;
  model::readMotionStep(m.IDT, motion);
  PendingStates pending(m);
  const int typed = model::LASTTYPED();
  int broken = 0;
  for (int e = 1; e <= m.NEL; ++e) {
    if (e > typed) pending.write(e - 1);  // ELEMTYPE ends the run here
    const int t = model::ELEMTYPE(e);
    STATEREC& st = m.STATES(e);
    if (st.ISEG >= 0) updateElement(m, e, t, mode, startOf(m, e, st, a), motion, pending, st);
    if (st.ISEG < 0) {
      ++broken;
      if (m.BRKMARK(e) == 0) {
        pending.write(e - 1);
        reportRupture(tx, e, st.SIG, model::stepTime(m.IDT));
        m.BRKMARK(e) = -1;
      }
      st.NAX = 0.0f;
    }
  }
  pending.write(m.NEL);
  if (broken > 0) status = brokenEnd(m, tx, broken);
}

}  // namespace analysis
