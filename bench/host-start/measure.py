#!/usr/bin/env python3
"""Start-up time and memory of the host window, beside a minimal WebKitGTK program.

Both programs are started the same way: by WebKitWebDriver (with --automation) in a private D-Bus
session and a fresh XDG home, so that neither finds caches the other left. For each start:

  start -> loaded: from the moment the driver is asked for a session (it starts the program at
    once) to the end of the entry document's load event, read from the page's own navigation
    timing (performance.timeOrigin + loadEventEnd). The first paint follows in the next frame;
    WebKit records no paint entry for a page that has nothing contentful yet, so where the page
    has a first-contentful-paint entry it is reported too.
  memory: resident set size and proportional set size of the program and every process it
    started (web, network and GPU processes, their sandbox), 2 s after the load.

usage: measure.py <build dir> [runs]   (needs DISPLAY)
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


def one_start(binary):
    home = tempfile.mkdtemp(prefix="halvera-bench-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
               XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime", GTK_A11Y="none",
               NO_AT_BRIDGE="1")
    for folder in ("data", "config", "cache", "runtime"):
        os.makedirs(f"{home}/{folder}", mode=0o700)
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
        return {"loaded_ms": loaded, "fcp_ms": fcp, "rss_kib": rss, "pss_kib": pss}
    finally:
        try:
            os.killpg(driver.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        driver.wait(timeout=10)
        shutil.rmtree(home, ignore_errors=True)


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    programs = {"halvera-one": f"{build}/host/halvera-one", "baseline": f"{build}/bench/halvera-start-baseline"}
    results = {name: [] for name in programs}
    one_start(programs["halvera-one"])  # warm the system's file cache for both alike
    for _ in range(runs):
        for name, binary in programs.items():
            results[name].append(one_start(binary))
    summary = {}
    for name, samples in results.items():
        fcps = [s["fcp_ms"] for s in samples if s["fcp_ms"] is not None]
        summary[name] = {
            "runs": len(samples),
            "loaded_ms_median": statistics.median(s["loaded_ms"] for s in samples),
            "loaded_ms_min": min(s["loaded_ms"] for s in samples),
            "fcp_ms_median": statistics.median(fcps) if fcps else None,
            "rss_mib_median": statistics.median(s["rss_kib"] for s in samples) / 1024,
            "pss_mib_median": statistics.median(s["pss_kib"] for s in samples) / 1024,
        }
    print(json.dumps(summary, indent=2))


if __name__ == "__main__":
    main()
