// Response extreme values of a loading case: the extremes of the motion of
// every free node and of the axial force of every element, with their
// moments, then the broken and the slack elements, read back from the work
// files of steps 0 to the last step of the case.
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "model/model.h"
#include "model/steps.h"
#include "model/workfiles.h"
#include "reports/helpers.h"
#include "reports/results.h"

namespace reports {

using fileio::Format;
using fileio::FText;
using model::M;
using model::REAL;

namespace {

using model::tr;

// A time written G9.2 into 10 characters, left-adjusted and trimmed.
std::string timeText(REAL t) {
  static const Format F("(G9.2)");
  FText<10> buf(fileio::writes(F, {t}));
  return std::string(fileio::trimView(fileio::adjustLeft(buf.view())));
}

// A record of a later step may be missing; the scans skip it (the reads
// take the error exit).
constexpr int SKIP = fileio::ERREXIT;

// Extremes of one value with the moments they occurred at; the earliest of
// equal values wins, and a new minimum is not compared with the maximum.
struct Extreme {
  REAL min, max, tmin = 0.0f, tmax = 0.0f;
  explicit Extreme(REAL v) : min(v), max(v) {}
  int take(REAL v, REAL t) {  // -1 new minimum, 1 new maximum, 0 neither
    if (v < min) {
      min = v;
      tmin = t;
      return -1;
    }
    if (v > max) {
      max = v;
      tmax = t;
      return 1;
    }
    return 0;
  }
};

void writeNodeLines(int node, const std::vector<Extreme>& a, const std::vector<Extreme>* v) {
  // clang-format off
  static const Format A1("(/,' ',I4,T7,A1,T14,G13.6,T28,'(',A,') ',T41,G13.6,T55,'(',A,') ',"
                         "T70,G13.6,T84,'(',A,') ',T98,G13.6,T112,'(',A,') ')");
  static const Format A2("(/,' ',T7,A1,T14,G13.6,T28,'(',A,') ',T41,G13.6,T55,'(',A,') ',"
                         "T70,G13.6,T84,'(',A,') ',T98,G13.6,T112,'(',A,') ')");
  // clang-format on
  static const char* const letters[] = {"X", "Y", "Z"};
  for (std::size_t d = 0; d < a.size(); ++d) {
    const Extreme& x = a[d];
    const std::string t1 = timeText(x.tmin), t2 = timeText(x.tmax);
    if (v == nullptr) {
      if (d == 0)
        fileio::writef(2, A1, {node, letters[d], x.min, t1, x.max, t2});
      else
        fileio::writef(2, A2, {letters[d], x.min, t1, x.max, t2});
      continue;
    }
    const Extreme& y = (*v)[d];
    const std::string t3 = timeText(y.tmin), t4 = timeText(y.tmax);
    if (d == 0)
      fileio::writef(2, A1, {node, letters[d], x.min, t1, x.max, t2, y.min, t3, y.max, t4});
    else
      fileio::writef(2, A2, {letters[d], x.min, t1, x.max, t2, y.min, t3, y.max, t4});
  }
}

void motionSection(int last, const std::string& ulen) {
  auto& m = M();
  const auto n = static_cast<std::size_t>(m.NGL);
  // clang-format off
  static const Format HA("(/,/,' ',T15,A,A,/,' ',T15,33('-'),/,/,' ',A,T7,A,T26,A,A,T70,A,A,/,/,"
                         "T14,A,T28,'(t)',T41,A,T55,'(t)',T70,A,T84,'(t)',T99,A,T112,'(t)')");
  // clang-format on
  const char* mn = tr("Minimum", "minim");
  const char* mx = tr("Maximum", "maxim");
  fileio::writef(2, HA, {tr("RESPONSE EXTREME VALUES", "VALORI  EXTREME  ALE  RASPUNSULUI"),
                         tr("   (t = moment)", "   (t= momentul)"), tr("NODE", "NOD"),
                         tr("Direction", "Directia"), tr("D I S P L A C E M E N T", "D E P L A S A R E"),
                         " (" + ulen + ")", tr("V E L O C I T Y", "V I T E Z A"), " (" + ulen + "/sec)", mn,
                         mx, mn, mx});
  REAL X[3], V[3];
  for (int i = 1; i <= m.NN; ++i) {
    if (m.NODES(i).FIXED) continue;
    model::readMotion(0, i, X, V);
    std::vector<Extreme> ex(X, X + n), ev(V, V + n);
    for (int s = 1; s <= last; ++s) {
      if (!model::readMotion(s, i, X, V, SKIP)) continue;
      for (std::size_t d = 0; d < n; ++d) {
        ex[d].take(X[d], model::stepTime(s));
        ev[d].take(V[d], model::stepTime(s));
      }
    }
    writeNodeLines(i, ex, &ev);
  }
}

void accelerationSection(int last, const std::string& ulen) {
  auto& m = M();
  const auto n = static_cast<std::size_t>(m.NGL);
  static const Format HB("(/,/,' ',A,T7,A,T26,A,A,/,/,T14,A,T28,'(t)',T42,A,T55,'(t)')");
  fileio::writef(2, HB, {tr("NODE", "NOD"), tr("Direction", "Directia"),
                         tr("A C C E L E R A T I O N", "A C C E L E R A T I E"), " (" + ulen + "/sec2)",
                         tr("Minimum", "minim"), tr("Maximum", "maxim")});
  REAL A[3];
  for (int i = 1; i <= m.NN; ++i) {
    if (m.NODES(i).FIXED) continue;
    model::readAcc(0, i, A);
    std::vector<Extreme> ea(A, A + n);
    for (int s = 1; s <= last; ++s) {
      if (!model::readAcc(s, i, A, SKIP)) continue;
      for (std::size_t d = 0; d < n; ++d) ea[d].take(A[d], model::stepTime(s));
    }
    writeNodeLines(i, ea, nullptr);
  }
}

void elementSection(int last) {
  auto& m = M();
  // clang-format off
  static const Format HC("(/,/,/,' ELEMENT',13X,A,A,T65,A,A,/,/,"
                         "T12,A,T25,'(t)',T39,A,T50,'(t)',T65,A,T79,A,/)");
  static const Format C("(' ',I4,T10,G14.7,T25,'(',A,')',T37,G14.7,T50,'(',A,')',T64,G14.7,G14.7)");
  // clang-format on
  const std::string force = m.UNITS(3).trim();
  const char* mn = tr("Minimum", "minim");
  const char* mx = tr("Maximum", "maxim");
  fileio::writef(2, HC, {tr("AXIAL FORCE", "FORTA AXIALA"), " (" + force + ")", tr("STRESS", "TENSIUNE"),
                         " (" + force + "/" + m.UNITS(2).trim() + ")", mn, mx, mn, mx});
  model::STATEREC st;
  for (int e = 1; e <= m.NEL; ++e) {
    model::readState(0, e, st);
    Extreme f(st.NAX);
    REAL sigMin = st.SIGREF, sigMax = st.SIGREF, lamMin = st.LAMREF, lamMax = st.LAMREF;
    for (int s = 1; s <= last; ++s) {
      if (!model::readState(s, e, st, SKIP)) continue;
      const int which = f.take(st.NAX, model::stepTime(s));
      if (which < 0) {
        sigMin = st.SIG;
        lamMin = st.LAMBDA;
      } else if (which > 0) {
        sigMax = st.SIG;
        lamMax = st.LAMBDA;
      }
    }
    const REAL fmin = f.min * lamMin, fmax = f.max * lamMax;
    fileio::writef(2, C, {e, fmin, timeText(f.tmin), fmax, timeText(f.tmax), sigMin, sigMax});
  }
}

// The lists of broken and slack elements: the elements of one step whose
// records read and satisfy `pred`, in ascending order.
template <typename Pred>
std::vector<int> stepList(int s, Pred pred) {
  auto& m = M();
  model::STATEREC st;
  std::vector<int> list;
  for (int e = 1; e <= m.NEL; ++e) {
    if (!model::readState(s, e, st, SKIP)) continue;
    if (pred(e, st)) list.push_back(e);
  }
  return list;
}

template <typename Pred>
bool anyStep(int last, Pred pred) {
  for (int s = 0; s <= last; ++s)
    if (!stepList(s, pred).empty()) return true;
  return false;
}

void writeListHeading(const char* title, int dashes, const char* column) {
  static const Format H("(/,/,A,/,' ',T4,<1>('-'),/,T2,'Moment',T18,A)");
  fileio::writef(2, H, {title, column}, {dashes});
}

void writeListLine(int s, const std::vector<int>& list) {
  static const Format L("(/,' ',G10.5,T17,10I<1>,:,/,(T17,10I<1>))");
  fileio::writef(2, L, {model::stepTime(s), std::span<const int>(list)}, {INTWIDTH(M().NEL) + 2});
}

bool isBroken(int, const model::STATEREC& st) { return st.ISEG == -1; }
bool isSlack(int, const model::STATEREC& st) { return st.NAX == 0.0f && st.ISEG >= 0; }

// Each broken element once, at the first step whose record shows it broken.
void brokenSection(int last) {
  if (!anyStep(last, isBroken)) return;
  const bool ro = M().LANGRO;
  writeListHeading(tr("   B R O K E N    E L E M E N T S", "   E L E M E N T E    R U P T E"), ro ? 28 : 30,
                   tr("Broken Elements", "Elemente rupte"));
  std::vector<char> pending(static_cast<std::size_t>(M().NEL) + 1, 1);
  for (int s = 0; s <= last; ++s) {
    const std::vector<int> list = stepList(s, [&](int e, const model::STATEREC& st) {
      return isBroken(e, st) && pending[static_cast<std::size_t>(e)];
    });
    if (list.empty()) continue;
    writeListLine(s, list);
    for (int e : list) pending[static_cast<std::size_t>(e)] = 0;
  }
}

// Every slack element at every step at which it is slack.
void slackSection(int last) {
  if (!anyStep(last, isSlack)) return;
  const bool ro = M().LANGRO;
  writeListHeading(tr("   S L A C K    E L E M E N T S", "   E L E M E N T E    S L A B I T E"), ro ? 32 : 28,
                   tr("Slack Elements", "Elemente slabite"));
  for (int s = 0; s <= last; ++s) {
    const std::vector<int> list = stepList(s, isSlack);
    if (!list.empty()) writeListLine(s, list);
  }
}

}  // namespace

void EXTREMES(float status) {
  auto& m = M();
  const int last = model::lastStep(status == 0.0f ? m.TT : m.TTK);
  const std::string ulen = m.UNITS(1).trim();
  motionSection(last, ulen);
  accelerationSection(last, ulen);
  elementSection(last);
  brokenSection(last);
  slackSection(last);
}

}  // namespace reports
