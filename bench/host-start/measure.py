#!/usr/bin/env python3
"""Start-up time and memory of the host window, beside a minimal WebKitGTK program.

Every start is made in a fresh XDG home and a private D-Bus session, so that neither program finds
caches the other left, alternating between the programs after one warm-up start. Three ways:

  direct (as a user starts it): the program is run on its own with bench/libhalvera-start-probe.so
    preloaded, which reads the page's own timing once it has loaded (see start_probe.c).
      start -> loaded: from the exec of the program to the end of the entry document's load event
        (performance.timeOrigin + loadEventEnd);
      start -> painted: to the second animation frame after the load, i.e. the loaded page has
        been drawn in the window;
      start -> first contentful paint, where the page has such an entry.
  again: like direct, but the timed start is the second one in its home, after a first start
    that left the website data and the caches (fonts, GL shaders) a user's later starts find.
  driver: the program is started by WebKitWebDriver with --automation; start -> loaded from the
    moment the driver is asked for a session (it starts the program at once). Under the driver
    the page's navigation waits for the driver's automation session, which waits for the UI main
    loop: a different start-up path from the user's, kept for comparison.

  memory (every way): resident and proportional set size of the program and every process it
    started (web, network processes, their sandbox helpers), 2 s after the load.

  workspace: a start on a stored workspace. The first start in a fresh home runs the seeding script
    named by HALVERA_START_SEED (it writes the workspace into the page's database), a second start
    settles it, and the third is timed; start -> shown is the frame after the one in which the
    expression HALVERA_START_SHOWN first held (the conversation is drawn).

usage: measure.py <build dir> [runs] [direct|again|driver|workspace]   (needs DISPLAY)
"""

import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

DRIVER = os.environ.get("HALVERA_WEBKIT_WEBDRIVER", "/usr/bin/WebKitWebDriver")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(origin, method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(origin + path, data=data, method=method,
                                     headers={"content-type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as response:
        return json.load(response)["value"]


def children():
    tree = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            tree.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            pass
    return tree


def descendants(root):
    tree, found, todo = children(), [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(tree.get(pid, []))
    return found


def memory_kib(pid):
    rss = pss = 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


def program_pid(group, binary):
    real = os.path.realpath(binary)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.getpgid(int(entry)) == group and os.readlink(f"/proc/{entry}/exe") == real:
                return int(entry)
        except OSError:
            pass
    raise RuntimeError(f"{binary} is not running under the driver")


def fresh_home():
    home = tempfile.mkdtemp(prefix="halvera-bench-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
               XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime", GTK_A11Y="none",
               NO_AT_BRIDGE="1")
    for folder in ("data", "config", "cache", "runtime"):
        os.makedirs(f"{home}/{folder}", mode=0o700)
    return home, env


def stop_group(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(timeout=10)


def probe_run(binary, probe, home, env, extra, settle=0, wait_s=12):
    """One start with the probe (and extra variables) in the given home. Returns the time of the
    exec (ms since the epoch), the probe's report and the memory `settle` seconds after it came."""
    env = dict(env)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    program = None
    try:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        report = f"{home}/probe.json"
        if os.path.exists(report):
            os.remove(report)
        env.update(extra, LD_PRELOAD=probe, HALVERA_START_PROBE_OUT=report)
        started = time.time() * 1000
        program = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        for _ in range(int(wait_s / 0.02)):
            if os.path.exists(report) and open(report).read().endswith("\n"):
                break
            if program.poll() is not None:
                raise RuntimeError(f"{binary} ended with status {program.returncode} before its page reported")
            time.sleep(0.02)
        else:
            raise RuntimeError(f"{binary} did not report within {wait_s} s")
        result = json.load(open(report))
        if "error" in result:
            raise RuntimeError(f"{binary}: the probe failed: {result['error']}")
        time.sleep(settle)
        return started, result, memory_kib(program.pid)
    finally:
        if program:
            stop_group(program)
        stop_group(bus)


def timed_start(binary, probe, home, env, settle=2):
    """One start in the given home, timed by the probe; memory read `settle` seconds after the load."""
    started, timing, (rss, pss) = probe_run(binary, probe, home, env, {}, settle)
    at = timing["origin"] - started
    shown = timing.get("shown")
    return {"asked_ms": timing["asked"] - started, "navigation_ms": at,
            "loaded_ms": at + timing["loaded"], "painted_ms": at + timing["painted"],
            "fcp_ms": None if timing["fcp"] is None else at + timing["fcp"],
            "shown_ms": None if shown is None else at + shown, "rss_kib": rss, "pss_kib": pss}


def workspace_start(binary, probe, seed, shown):
    """A start on a stored workspace: seeded by one start, settled by another (the client brings its
    sample conversations back and saves), then timed to the frame that shows the conversation."""
    home, env = fresh_home()
    try:
        seeded = probe_run(binary, probe, home, env, {"HALVERA_START_PROBE_SEED": seed}, settle=1, wait_s=60)[1]["seeded"]
        probe_run(binary, probe, home, env, {"HALVERA_START_PROBE_SHOWN": shown}, settle=3, wait_s=60)
        env = dict(env, HALVERA_START_PROBE_SHOWN=shown)
        sample = timed_start(binary, probe, home, env)
        sample["seeded"] = seeded
        return sample
    finally:
        shutil.rmtree(home, ignore_errors=True)


def direct_start(binary, probe):
    home, env = fresh_home()
    try:
        return timed_start(binary, probe, home, env)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def again_start(binary, probe):
    """A later start: the home already holds what the first start left (website data, caches)."""
    home, env = fresh_home()
    try:
        timed_start(binary, probe, home, env, settle=1)
        return timed_start(binary, probe, home, env)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def driver_start(binary):
    home, env = fresh_home()
    port = free_port()
    driver = subprocess.Popen(["dbus-run-session", "--", DRIVER, f"--port={port}"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    origin = f"http://127.0.0.1:{port}"
    try:
        for _ in range(200):
            try:
                if call(origin, "GET", "/status")["ready"]:
                    break
            except OSError:
                time.sleep(0.05)
        asked = time.time() * 1000
        session = call(origin, "POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": ["--automation"]}}}})["sessionId"]
        script = ("return (async () => { while (document.readyState !== 'complete' || "
                  "performance.getEntriesByType('navigation')[0].loadEventEnd === 0) "
                  "await new Promise(r => setTimeout(r, 10));"
                  "const nav = performance.getEntriesByType('navigation')[0];"
                  "const fcp = performance.getEntriesByName('first-contentful-paint')[0];"
                  "return { origin: performance.timeOrigin, loaded: nav.loadEventEnd,"
                  " fcp: fcp ? fcp.startTime : null }; })()")
        timing = call(origin, "POST", f"/session/{session}/execute/sync", {"script": script, "args": []})
        time.sleep(2)
        rss, pss = memory_kib(program_pid(driver.pid, binary))
        call(origin, "DELETE", f"/session/{session}")
        loaded = timing["origin"] + timing["loaded"] - asked
        fcp = None if timing["fcp"] is None else timing["origin"] + timing["fcp"] - asked
        return {"asked_ms": None, "navigation_ms": timing["origin"] - asked, "loaded_ms": loaded, "painted_ms": None, "fcp_ms": fcp, "rss_kib": rss, "pss_kib": pss}
    finally:
        stop_group(driver)
        shutil.rmtree(home, ignore_errors=True)


def median_of(samples, key):
    values = [s[key] for s in samples if s[key] is not None]
    return statistics.median(values) if values else None


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    mode = sys.argv[3] if len(sys.argv) > 3 else "direct"
    probe = f"{build}/bench/libhalvera-start-probe.so"
    seed, shown = os.environ.get("HALVERA_START_SEED"), os.environ.get("HALVERA_START_SHOWN", "true")
    start = {"workspace": lambda binary: workspace_start(binary, probe, seed, shown),
             "direct": lambda binary: direct_start(binary, probe),
             "again": lambda binary: again_start(binary, probe), "driver": driver_start}[mode]
    programs = {"halvera-one": f"{build}/host/halvera-one", "baseline": f"{build}/bench/halvera-start-baseline"}
    results = {name: [] for name in programs}
    start(programs["halvera-one"])  # warm the system's file cache for both alike
    for _ in range(runs):
        for name, binary in programs.items():
            results[name].append(start(binary))
    summary = {"mode": mode}
    for name, samples in results.items():
        summary[name] = {
            "runs": len(samples),
            "asked_ms_median": median_of(samples, "asked_ms"),
            "navigation_ms_median": median_of(samples, "navigation_ms"),
            "loaded_ms_median": median_of(samples, "loaded_ms"),
            "loaded_ms_min": min(s["loaded_ms"] for s in samples),
            "painted_ms_median": median_of(samples, "painted_ms"),
            "fcp_ms_median": median_of(samples, "fcp_ms"),
            "shown_ms_median": median_of(samples, "shown_ms"),
            "shown_ms": [None if s.get("shown_ms") is None else round(s["shown_ms"]) for s in samples],
            "seeded": [s.get("seeded") for s in samples],
            "rss_mib_median": median_of(samples, "rss_kib") / 1024,
            "pss_mib_median": median_of(samples, "pss_kib") / 1024,
            "loaded_ms": [round(s["loaded_ms"]) for s in samples],
        }
    print(json.dumps(summary, indent=2))


if __name__ == "__main__":
    main()
