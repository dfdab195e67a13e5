#!/usr/bin/env python3
"""Kills the real tavro.exe at a random moment of Save, many times, and counts what the kills left behind.

Each run writes a settings file (GBK) whose target and path differ from the ones the window will save, starts
tavro.exe under Wine, and has bench_save_driver.exe type the new values, click Save and press OK on the
confirmation after a random time. At a random moment within Save's span (from the click to Save's return, as
measured first without kills) the driver says "kill", and the Wine process of tavro.exe is killed with SIGKILL by
its pid. Then the settings file is checked: GBK text, a [config] section, the five target keys holding the old
target or the new one, the path the old one or the new one, and the keys Save does not write still there. Then
tavro.exe is started again and ended through its menu, and no temporary file (config.ini.~tmp*) may be left.

Prints the counts, and one line for each run that left something wrong, with what replays it (the seed). Asserts
nothing: the exit status is 0 whenever the runs could be made.

Then the same again with the kill placed inside one of Save's file writes, WRITE_RUNS times: a moment drawn
uniformly over Save's span rarely falls inside one.

Usage: kill_during_save.py WINE TAVRO_EXE DRIVER_EXE WORK_DIR RUNS WRITE_RUNS SEED
"""
import glob
import os
import random
import selectors
import shutil
import signal
import statistics
import subprocess
import sys
import time

OLD_TARGET = ("2099", "1", "1", "0", "0")
NEW_TARGET = ("2098", "12", "31", "23", "58")
OLD_PATH = "C:\\旧的目录\\旧程序.exe"
NEW_PATH = "D:\\新的目录\\新程序.exe"
TARGET_KEYS = ("years", "month", "day", "hour", "min")
# Keys Save never writes: a whole file still has them after any kill.
KEPT = {"pinghost": "127.0.0.1", "timehost": "127.0.0.1"}
# The confirmation is pressed this long after it shows, at most: long enough to kill while it is open, short
# enough that most kills still fall on the writes around it.
HOLD_MAX_MS = 100
CALIBRATION_RUNS = 3


def old_settings():
    lines = ["[config]"]
    lines += [f"{k}={v}" for k, v in zip(TARGET_KEYS, OLD_TARGET)]
    lines.append(f"path={OLD_PATH}")
    # Every switch off: no autostart, no network time, no reminder, no action.
    lines += ["zxh=0", "tongbu=0", "Tishi=0", "run=0", "Guanji=0", "reboot=0", "Zhuxiao=0", "Daiji=0",
              "Xianshiqi=0", "Js=0"]
    lines += [f"{k}={v}" for k, v in KEPT.items()]
    return ("\r\n".join(lines) + "\r\n").encode("gbk")


def check(data):
    """What is wrong with the settings file after a kill, or None; and which Save it holds ('old', 'new')."""
    try:
        text = data.decode("gbk")
    except UnicodeDecodeError as e:
        return f"not GBK ({e})", None
    values = {}
    section = None
    seen_section = False
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].strip().lower()
            seen_section |= section == "config"
        elif "=" in line and section == "config":
            key, value = line.split("=", 1)
            values.setdefault(key.strip().lower(), value.strip())
    if not seen_section:
        return "no [config] section", None
    missing = [k for k in TARGET_KEYS if k not in values]
    if missing:
        return "target keys missing: " + ",".join(missing), None
    target = tuple(values[k] for k in TARGET_KEYS)
    if target not in (OLD_TARGET, NEW_TARGET):
        return "target neither the old nor the new one: " + "-".join(target), None
    path = values.get("path")
    if path not in (OLD_PATH, NEW_PATH):
        return f"path neither the old nor the new one: {path!r}", None
    lost = [k for k, v in KEPT.items() if values.get(k) != v]
    if lost:
        return "keys lost: " + ",".join(lost), None
    # The target is written before the confirmation and the path after it, so a new path under an old target
    # would mean the writes went out of order.
    if target == OLD_TARGET and path == NEW_PATH:
        return "new path under the old target", None
    return None, "new" if path == NEW_PATH else ("new-target" if target == NEW_TARGET else "old")


class Driver:
    def __init__(self, wine, exe):
        self.proc = subprocess.Popen([wine, exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.proc.stdout, selectors.EVENT_READ)
        self.buffer = b""
        self.send("\t".join(("values",) + NEW_TARGET + (NEW_PATH,)))
        reply = self.read()
        if reply != "ok":
            raise RuntimeError(f"the driver took no values: {reply}")

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode("utf-8"))
        self.proc.stdin.flush()

    def ready(self):
        return b"\n" in self.buffer or bool(self.selector.select(0))

    def read(self, timeout=30.0):
        until = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = until - time.monotonic()
            if left <= 0 or not self.selector.select(left):
                raise TimeoutError("the driver said nothing for %.0f s" % timeout)
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                raise EOFError("the driver ended")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace").strip()

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def start(wine, exe):
    return subprocess.Popen([wine, exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def end(proc, timeout=10):
    """Waits for a tavro.exe this script started to end; kills it by its pid if it does not. True if it ended."""
    try:
        proc.wait(timeout=timeout)
        return True
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return False


class Tally:
    """What one kind of kill left behind."""

    def __init__(self):
        self.kills = 0
        self.phases = {}
        self.holds = {"old": 0, "new-target": 0, "new": 0}
        self.temps_after_kill = 0
        self.broken, self.temps_left, self.errors = [], [], []
        self.not_killed = self.not_ended = 0

    def summary(self, indent="  "):
        lines = [
            indent + "at the kill: " + ", ".join(
                f"{self.phases.get(k, 0)} {k}" for k in ("before-box", "box-open", "after-ok", "after-save")),
            indent + f"settings afterwards: {self.holds['old']} old, {self.holds['new-target']} new target with the "
            f"old path, {self.holds['new']} new; a temporary file right after {self.temps_after_kill} of the kills",
            indent + f"broken settings files: {len(self.broken)} (goal: 0)",
            indent + f"temporary files left after the next start: {len(self.temps_left)} (goal: 0)",
        ]
        if self.not_killed or self.not_ended:
            lines.append(indent + f"tavro.exe still there after SIGKILL: {self.not_killed}; "
                         f"not ended through its menu: {self.not_ended}")
        lines += [indent + "  " + line for line in self.broken + self.temps_left + self.errors]
        return "\n".join(lines)


class Bench:
    def __init__(self, wine, tavro, driver_exe, work):
        self.wine = wine
        self.work = work
        os.makedirs(work, exist_ok=True)
        self.exe = os.path.join(work, "tavro.exe")
        shutil.copyfile(tavro, self.exe)
        self.settings = os.path.join(work, "config.ini")
        self.temps = self.settings + ".~tmp*"
        self.driver = Driver(wine, driver_exe)
        self.started = []

    def start(self):
        for t in glob.glob(self.temps):
            os.remove(t)
        with open(self.settings, "wb") as f:
            f.write(old_settings())
        p = start(self.wine, self.exe)
        self.started.append(p)
        return p

    def identity(self):
        st = os.stat(self.settings)
        return st.st_ino, st.st_mtime_ns, st.st_ctime_ns

    def temp_names(self):
        prefix = os.path.basename(self.settings) + ".~tmp"
        return {n for n in os.listdir(self.work) if n.startswith(prefix)}

    def after_kill(self, tally, p, phase, label):
        """Checks the file a kill left, then starts tavro.exe again, ends it through its menu and looks for
        temporary files."""
        p.wait()
        tally.kills += 1
        tally.phases[phase] = tally.phases.get(phase, 0) + 1
        tally.temps_after_kill += bool(glob.glob(self.temps))
        with open(self.settings, "rb") as f:
            problem, which = check(f.read())
        if problem:
            tally.broken.append(f"{label}: {problem}")
        else:
            tally.holds[which] += 1
        # The next start removes what the killed write left.
        p = start(self.wine, self.exe)
        self.started.append(p)
        self.driver.send("quit")
        reply = self.driver.read()
        if not end(p) or reply != "ended":
            tally.not_ended += 1
        left = sorted(os.path.basename(t) for t in glob.glob(self.temps))
        if left:
            tally.temps_left.append(f"{label}: {', '.join(left)}")

    def close(self):
        self.driver.close()
        for p in self.started:
            if p.poll() is None:
                p.kill()
                p.wait()


def main():
    wine, tavro, driver_exe, work, runs, write_runs, seed = sys.argv[1:8]
    runs, write_runs, seed = int(runs), int(write_runs), int(seed)
    rng = random.Random(seed)
    bench = Bench(wine, tavro, driver_exe, work)
    try:
        # Save's span without kills: from the click to the box, and from OK to Save's return. These runs also
        # show that the driver's Save really writes the new values.
        before, after, calibration_problems = [], [], []
        for _ in range(CALIBRATION_RUNS):
            p = bench.start()
            bench.driver.send("time 0")
            if bench.driver.read() == "ready":
                bench.driver.send("go")
            words = bench.driver.read().split()
            bench.driver.send("quit")
            reply = bench.driver.read()
            if not end(p) or reply != "ended":
                calibration_problems.append("did not end through its menu")
            if words[:1] != ["span"]:
                calibration_problems.append(" ".join(words))
                continue
            box, ok, finished = map(float, words[1:4])
            before.append(box)
            after.append(finished - ok)
            with open(bench.settings, "rb") as f:
                problem, which = check(f.read())
            if problem or which != "new":
                calibration_problems.append(f"a whole Save left {problem or which}")
        # Kills are only worth counting when a whole Save, driven this way, writes what was typed.
        if calibration_problems:
            print("not measured: Save driven from outside did not do what the kills need (%s)" %
                  "; ".join(calibration_problems))
            return 0
        span_before, span_after = statistics.median(before), statistics.median(after)
        print(f"Save's span without kills (median of {len(before)}): click -> box {span_before:.1f} ms, "
              f"OK -> Save returned {span_after:.1f} ms; OK pressed 0-{HOLD_MAX_MS} ms after the box shows")

        # Random moments, uniform over Save's span: the part it falls in (from the click to the box, the box open,
        # from OK to Save's return) drawn by the part's length, then a moment within that part, counted from the
        # event that starts it. A kill that the machine's load made fall after Save had returned is checked too,
        # but does not count among the kills during Save.
        during, late = Tally(), Tally()
        t0 = time.monotonic()
        attempt = 0
        while during.kills < runs and attempt < 2 * runs:
            attempt += 1
            hold = rng.uniform(0, HOLD_MAX_MS)
            moment = rng.uniform(0, span_before + hold + span_after)
            if moment < span_before:
                start_event, offset = "click", moment
            elif moment < span_before + hold:
                start_event, offset = "box", moment - span_before
            else:
                start_event, offset = "ok", moment - span_before - hold
            label = f"run {attempt} (kill {offset:.1f} ms after the {start_event}, OK after {hold:.1f} ms)"
            p = bench.start()
            bench.driver.send(f"save {hold:.1f} {start_event} {offset:.1f}")
            words = bench.driver.read().split()
            if words[:1] != ["kill"]:
                during.errors.append(f"{label}: {' '.join(words)}")
                p.kill()
                p.wait()
                continue
            os.kill(p.pid, signal.SIGKILL)
            tally = late if words[1] == "after-save" else during
            if bench.driver.read() != "gone":
                tally.not_killed += 1
            bench.after_kill(tally, p, words[1], label)
        seconds = time.monotonic() - t0
        print(f"at random moments of Save: {during.kills} kills in {seconds:.0f} s"
              f" (+{late.kills} that fell after Save had returned, checked apart)")
        print(during.summary())
        if late.kills:
            print(f"  the {late.kills} after Save: {len(late.broken)} broken, {len(late.temps_left)} with a "
                  "temporary file left")
            for line in late.broken + late.temps_left:
                print(f"    {line}")

        # Inside a write: a uniform moment rarely falls within one of Save's three file writes, which last a few
        # milliseconds each. Here the kill follows the appearance of the n-th write's temporary file by 0-3 ms.
        # When the machine is busy this watcher can miss a short write altogether; such a run is made again.
        inside = Tally()
        t0 = time.monotonic()
        missed = 0
        run = 0
        while inside.kills < write_runs and run < 2 * write_runs:
            run += 1
            hold = rng.uniform(0, HOLD_MAX_MS)
            nth = rng.randint(1, 3)
            delay = rng.uniform(0, 3) / 1000
            label = f"write run {run} (write {nth} + {delay * 1000:.1f} ms, OK after {hold:.1f} ms)"
            p = bench.start()
            bench.driver.send(f"time {hold:.1f}")
            reply = bench.driver.read()
            # Save's writes, counted from outside: each one that has finished has renamed its temporary file over
            # the settings file, which then is another file; one under way has its temporary file there.
            last, finished = bench.identity(), 0
            driver_busy = reply == "ready"
            if driver_busy:
                bench.driver.send("go")
                reply = None
                until = time.monotonic() + 20
                while time.monotonic() < until:
                    now = bench.identity()
                    if now != last:
                        finished, last = finished + 1, now
                    if finished == nth - 1 and bench.temp_names():
                        break
                    if finished >= nth:
                        reply = "missed it"
                        break
                    if bench.driver.ready():
                        reply, driver_busy = bench.driver.read(), False
                        break
                else:
                    reply = "no write seen in 20 s"
            if reply is not None:
                if reply == "missed it":
                    missed += 1
                else:
                    inside.errors.append(f"{label}: no kill ({reply})")
                end(p, timeout=0)
                if driver_busy:
                    bench.driver.read()
                continue
            until = time.perf_counter() + delay
            while time.perf_counter() < until:
                pass
            os.kill(p.pid, signal.SIGKILL)
            words = bench.driver.read().split()
            phase = words[1] if words[:1] == ["died"] else "after-save"
            bench.after_kill(inside, p, phase, label)
        seconds = time.monotonic() - t0
        print(f"inside a write: {inside.kills} kills in {seconds:.0f} s ({missed} runs made again: the write was over"
              " before it was seen)")
        print(inside.summary())
        return 0
    finally:
        bench.close()


if __name__ == "__main__":
    sys.exit(main())
