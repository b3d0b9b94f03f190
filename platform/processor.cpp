#include "platform/processor.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr Isa FAMILIES[] = {Isa::Baseline, Isa::Avx2, Isa::Avx512};

int affinityCpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const unsigned all = std::thread::hardware_concurrency();  // more CPUs than a set holds
  return all > 0 ? static_cast<int>(all) : 1;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tighter of two CPU limits, 0 meaning none.
int tighter(int least, int cpus) { return cpus > 0 && (least == 0 || cpus < least) ? cpus : least; }

// The smallest CPU limit of the control group at `path` under `root` and of
// its parents, 0 for none. `limit` reads one group's limit.
template <class Limit>
int smallestLimit(const std::string& root, std::string path, const Limit& limit) {
  int least = 0;
  for (;;) {
    least = tighter(least, limit(root + (path == "/" ? "" : path)));
    if (path.empty() || path == "/") return least;
    const std::size_t cut = path.rfind('/');
    path = cut == 0 || cut == std::string::npos ? "/" : path.substr(0, cut);
  }
}

bool listed(const std::string& list, const std::string& name) {
  std::stringstream s(list);
  for (std::string item; std::getline(s, item, ',');)
    if (item == name) return true;
  return false;
}

// The CPU limit of the process's control groups, 0 for none. Lines of
// /proc/self/cgroup are "ID:CONTROLLERS:PATH", the controllers empty for
// version 2. In a container of version 1 the group's own folder is often the
// mount point itself, so the path is also tried from there.
int cgroupCpus() {
  std::ifstream in("/proc/self/cgroup");
  int least = 0;
  const auto keep = [&least](int cpus) { least = tighter(least, cpus); };
  for (std::string line; std::getline(in, line);) {
    const std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
    if (controllers.empty()) {
      keep(smallestLimit("/sys/fs/cgroup", path, [](const std::string& g) { return cpusOfLimit(slurp(g + "/cpu.max")); }));
    } else if (listed(controllers, "cpu")) {
      const auto v1 = [](const std::string& g) {
        return cpusOfLimit(slurp(g + "/cpu.cfs_quota_us") + " " + slurp(g + "/cpu.cfs_period_us"));
      };
      for (const char* mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
        keep(smallestLimit(mount, path, v1));
        keep(v1(mount));
      }
    }
  }
  return least;
}

}  // namespace

const char* isaName(Isa isa) {
  switch (isa) {
    case Isa::Avx2:
      return "avx2";
    case Isa::Avx512:
      return "avx512";
    case Isa::Baseline:
      break;
  }
  return "baseline";
}

// The run-time library's test of a feature includes the system's part: a
// wider register set counts only where the system saves it.
Isa widestIsa() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2"))
    return Isa::Avx512;
  if (__builtin_cpu_supports("avx2")) return Isa::Avx2;
  return Isa::Baseline;
}

Isa chooseIsa(const char* forced, Isa widest, std::string& note) {
  note.clear();
  if (forced == nullptr || *forced == '\0') return widest;
  const std::string used = std::string("; ") + isaName(widest) + " is used";
  for (const Isa isa : FAMILIES) {
    if (std::strcmp(forced, isaName(isa)) != 0) continue;
    if (isa <= widest) return isa;
    note = std::string("VELKOR_KERNELS=") + forced + ": this processor does not run that form of the kernels" + used;
    return widest;
  }
  note = std::string("VELKOR_KERNELS=") + forced + ": not a form of the kernels (baseline, avx2, avx512)" + used;
  return widest;
}

int cpusOfLimit(const std::string& quotaAndPeriod) {
  std::istringstream in(quotaAndPeriod);
  long long quota = 0, period = 0;
  if (!(in >> quota >> period) || quota <= 0 || period <= 0) return 0;
  return static_cast<int>((quota + period - 1) / period);
}

int usableCpus() {
  const int mask = affinityCpus(), quota = cgroupCpus();
  const int cpus = quota > 0 && quota < mask ? quota : mask;
  return cpus > 0 ? cpus : 1;
}

Isa kernelIsa() {
  static const Isa isa = [] {
    std::string note;
    const Isa chosen = chooseIsa(std::getenv("VELKOR_KERNELS"), widestIsa(), note);
    if (!note.empty()) stderrWrite(note);
    return chosen;
  }();
  return isa;
}

}  // namespace platform
