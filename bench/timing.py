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


def spread(values, fmt):
    """The median of values with the smallest and the largest in brackets."""
    return f"{format(statistics.median(values), fmt)} ({format(min(values), fmt)}-{format(max(values), fmt)})"
