"""The timing helpers of the benchmark scripts."""
import os
import statistics
import subprocess
import sys
import time


def timed(cmd, cwd, env=None, cpus=None):
    """Wall-clock and CPU seconds (user and system time of the process, all
    its threads) of one run of cmd in cwd, on the processor set cpus
    (taskset) when given; a run that fails ends the script."""
    if cpus:
        cmd = ["taskset", "-c", cpus] + cmd
    start = time.perf_counter()
    with subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL) as p:
        _, status, use = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
    wall = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit(f"{' '.join(cmd)}: status {p.returncode}")
    return wall, use.ru_utime + use.ru_stime


def steps_timed(cmd, cwd, cpus=None):
    """Wall-clock and CPU seconds (user and system time of the process, all
    its threads) of the time loop of one run of VELKOR's cmd in cwd: from
    its console's "Maxrange" line to its "100 %" line, so that the time of
    the input, the numbering and the matrix dumps before the loop (at
    N = 60 some 6 s of writing, whose spread hid that of the steps) is not
    counted (the CPU time read from /proc, in the system's clock ticks);
    on the processor set cpus (taskset) when given. A run that
    fails, or whose console has not both lines, ends the script."""
    if cpus:
        cmd = ["taskset", "-c", cpus] + cmd
    tick = os.sysconf("SC_CLK_TCK")

    def cpu(pid):
        with open(f"/proc/{pid}/stat") as stat:  # utime and stime follow the name's ")"
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / tick

    marks, line = [], b""
    with subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, bufsize=0) as p:
        while (ch := p.stdout.read(1)):
            if ch not in b"\r\n":
                line += ch
                continue
            text, line = line.decode(errors="replace"), b""
            if ("Maxrange" in text and not marks) or ("100 %" in text and len(marks) == 1):
                marks.append((time.perf_counter(), cpu(p.pid)))
        p.wait()
    if p.returncode != 0 or len(marks) != 2:
        sys.exit(f"{' '.join(cmd)}: status {p.returncode}, {len(marks)} of the time loop's two lines")
    return marks[1][0] - marks[0][0], marks[1][1] - marks[0][1]


def spread(values, fmt):
    """The median of values with the smallest and the largest in brackets."""
    return f"{format(statistics.median(values), fmt)} ({format(min(values), fmt)}-{format(max(values), fmt)})"
