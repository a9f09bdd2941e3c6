#!/usr/bin/env python3
"""Plants one small fault at a time in the given source files and reports
which of them the tests catch.

For each file a seeded sample of faults is drawn (a flipped comparison, a
dropped statement, a changed constant, an inverted condition, swapped
arguments, && for || and back, true for false, + for -).  Each fault is written into
the file of a scratch copy of the tree, only what the tests of that file's
layer need is rebuilt, those tests run (and the end-to-end tests that drive
the layer) with a time limit, and the file is put back.  Per file it prints
how many faults were planted, how many did not build, how many the tests
caught and how many they did not, and then every fault no test caught.
Before any fault, every test it needs runs once as it is: a file whose
tests fail then is not sampled (each fault would look caught), and each
test's time limit comes from how long it took.

Run by hand from the repository (not part of the test command):

    python3 tools/fault_sampler.py --seed 29 --per-file 8 --jobs 4 \\
        model/channel_rules.cpp files/channel_export.cpp

The scratch trees are git worktrees of HEAD under /tmp (uncommitted changes
are not in them); their builds stay between runs, so a second run builds
little.  --list shows the faults that would be planted, without running.
"""

import argparse
import hashlib
import json
import os
import queue
import random
import re
import signal
import subprocess
import sys
import threading
import time

# The tests of each layer: its test program, and the end-to-end tests
# (ctest names) that drive it.  A file of one layer may name more with
# --tests.
LAYER_TESTS = {
    "platform": (["test_platform"], []),
    "toolkit": (["test_toolkit"], []),
    "model": (["test_model"], []),
    "files": (["test_files"], ["e2e_files", "e2e_unsaved", "e2e_channel_list", "e2e_planted_files"]),
    "radio": (["test_radio"], ["e2e_clone"]),
    "editing": (["test_editing"], ["e2e_editing"]),
    "print": (["test_print"], ["e2e_print_help"]),
    "help": (["test_help"], ["e2e_print_help"]),
    "app": (["test_app"], ["e2e_main_screen", "e2e_configure"]),
    "cli": (["test_cli"], []),
}
# Files whose faults other layers' tests see first.
FILE_TESTS = {
    "platform/pacing.cpp": ["test_platform", "test_radio"],
    "platform/term_input.cpp": ["test_platform", "e2e_mola_keys", "e2e_terminal_fit"],
    "platform/term_output.cpp": ["test_platform", "e2e_terminal_fit"],
    "platform/terminal_backend.cpp": ["test_platform", "e2e_terminal_fit"],
    "platform/safe_file.cpp": ["test_platform", "test_files", "e2e_unsaved", "e2e_planted_files"],
    "toolkit/line_buffer.cpp": ["test_toolkit", "test_files"],
}
# Processes a test program is split into.
SHARDS = 6
# The programs the end-to-end tests run.
E2E_TARGETS = ["mola", "mola-cli", "mola-demo", "kr710-sim", "mola-keys"]

KEYWORDS = {
    "return", "if", "for", "while", "switch", "case", "default", "break", "continue", "else", "do", "goto",
    "const", "constexpr", "static", "auto", "int", "char", "bool", "double", "float", "long", "short", "unsigned",
    "signed", "void", "size_t", "ssize_t", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t",
    "uint32_t", "uint64_t", "std", "struct", "class", "enum", "using", "typedef", "namespace", "template",
    "delete", "new", "throw", "try", "catch", "extern", "inline", "virtual", "public", "private", "protected",
}


def mask_code(lines):
    """Each line with comments, strings, character literals and preprocessor
    lines blanked out (same length), so that faults are planted in code
    only.  Knows raw strings, digit separators and continued lines."""
    text = "".join(lines)
    out = list(text)
    n = len(text)

    def blank(a, b):
        for k in range(a, min(b, n)):
            if out[k] != "\n":
                out[k] = " "

    i = 0
    line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            j = i
            while j < n and not (text[j] == "\n" and text[j - 1] != "\\"):
                j += 1
            blank(i, j)
            i = j
            continue
        line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            body = i + raw.end()
            j = text.find(")" + raw.group(1) + '"', body)
            j = n if j < 0 else j
            blank(body, j)
            i = j + len(raw.group(1)) + 2
            continue
        if c == "'":
            k = i - 1
            while k >= 0 and (text[k].isalnum() or text[k] == "_"):
                k -= 1
            if k + 1 < i and text[k + 1].isdigit():
                i += 1  # a digit separator, as in 0x10'0000
                continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, j)
            i = j + 1
            continue
        i += 1
    return "".join(out).splitlines(keepends=True)


def matching_paren(code, open_at):
    depth = 0
    for k in range(open_at, len(code)):
        if code[k] == "(":
            depth += 1
        elif code[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def faults_of_line(no, line, code):
    """Every fault that can be planted in one line: (line number, kind,
    new line)."""
    if not code.strip():
        return []
    found = []

    def put(kind, start, end, text):
        found.append((no, kind, line[:start] + text + line[end:]))

    for m in re.finditer(r"(?<![<>=!+\-*/&|^%])(==|!=|<=|>=)(?!=)", code):
        op = m.group(1)
        put("comparison", m.start(1), m.end(1), {"==": "!=", "!=": "==", "<=": "<", ">=": ">"}[op])
    for m in re.finditer(r"(?<=[\w)\]]) (<|>) (?=[\w(!-])", code):
        op = m.group(1)
        put("comparison", m.start(1), m.end(1), {"<": "<=", ">": ">="}[op])
    for m in re.finditer(r"(&&|\|\|)", code):
        put("logic", m.start(1), m.end(1), "||" if m.group(1) == "&&" else "&&")
    for m in re.finditer(r"\b(true|false)\b", code):
        put("boolean", m.start(1), m.end(1), "false" if m.group(1) == "true" else "true")
    for m in re.finditer(r"(?<![\w.])(\d+)(?![\w.])", code):
        v = int(m.group(1))
        put("constant", m.start(1), m.end(1), str(1 - v if v in (0, 1) else v + 1))
    for m in re.finditer(r"(?<![\w.])0[xX]([0-9A-Fa-f]+)(?![\w.'])", code):
        put("constant", m.start(0), m.end(0), hex(int(m.group(1), 16) ^ 1))
    for m in re.finditer(r"(?<=[\w)\]]) ([+-]) (?=[\w(])", code):
        put("arithmetic", m.start(1), m.end(1), "-" if m.group(1) == "+" else "+")
    for m in re.finditer(r"\bif \(", code):
        open_at = m.end() - 1
        close_at = matching_paren(code, open_at)
        if close_at > 0:
            inner = line[open_at + 1:close_at]
            found.append((no, "condition", line[:open_at + 1] + "!(" + inner + ")" + line[close_at:]))
    for m in re.finditer(r"\b([A-Za-z_]\w*)\(([A-Za-z_]\w*|\d+), ([A-Za-z_]\w*|\d+)\)", code):
        if m.group(1) in KEYWORDS or m.group(2) == m.group(3):
            continue
        put("arguments", m.start(2), m.end(3), m.group(3) + ", " + m.group(2))
    stripped = code.strip()
    first = re.match(r"[A-Za-z_]\w*", stripped)
    if (stripped.endswith(";") and first and first.group(0) not in KEYWORDS
            and re.match(r"^[A-Za-z_][\w:.\->\[\]]*\s*(\(|=[^=]|\+=|-=|\|=|&=|\+\+|--)", stripped)):
        indent = line[:len(line) - len(line.lstrip())]
        found.append((no, "statement", indent + ";\n"))
    return found


def sample(path, text, seed, count):
    lines = text.splitlines(keepends=True)
    codes = mask_code(lines)
    every = []
    for i, (line, code) in enumerate(zip(lines, codes)):
        every.extend(faults_of_line(i, line, code))
    digest = hashlib.sha256(f"{seed}:{path}".encode()).hexdigest()
    rng = random.Random(int(digest[:16], 16))
    rng.shuffle(every)
    return lines, every[:count]


def file_at(repo, rev, path):
    r = subprocess.run(["git", "-C", repo, "show", f"{rev}:{path}"], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"fault_sampler: no {path} at {rev}")
    return r.stdout


def again(repo, rev, earlier):
    """The faults an earlier run did not catch, found again by the text of
    their line (the line may have moved), and the other results as they were."""
    with open(earlier) as f:
        results = json.load(f)
    work, kept = [], []
    texts = {}
    for r in results:
        if r["outcome"] != "not caught":
            kept.append(r)
            continue
        if r["file"] not in texts:
            texts[r["file"]] = file_at(repo, rev, r["file"]).splitlines(keepends=True)
        lines = texts[r["file"]]
        at = [i for i, line in enumerate(lines) if line.strip() == r["was"]]
        if not at:
            kept.append(dict(r, outcome="gone"))  # the line itself was changed
            continue
        no = min(at, key=lambda i: abs(i + 1 - r["line"]))
        indent = lines[no][:len(lines[no]) - len(lines[no].lstrip())]
        work.append((r["file"], lines, (no, r["kind"], indent + r["now"] + "\n")))
    return work, kept


def tests_for(path, extra):
    if extra:
        return extra
    if path in FILE_TESTS:
        return FILE_TESTS[path]
    layer = path.split("/")[0]
    if layer not in LAYER_TESTS:
        sys.exit(f"fault_sampler: no tests known for {path}; name them with --tests")
    progs, e2e = LAYER_TESTS[layer]
    return progs + e2e


class Tree:
    """A scratch worktree of HEAD with its own build."""

    def __init__(self, repo, head, index):
        # Named after the worktree too: others may sample beside us.
        self.dir = f"/tmp/mola-faults-{os.getuid()}-{os.path.basename(repo)}-{index}"
        self.build = os.path.join(self.dir, "build-faults")
        if os.path.isdir(self.dir):
            subprocess.run(["git", "-C", self.dir, "checkout", "-q", "--force", "--detach", head], check=True)
        else:
            subprocess.run(["git", "-C", repo, "worktree", "add", "-q", "--detach", self.dir, head], check=True)
        subprocess.run(["cmake", "-S", self.dir, "-B", self.build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                        "-DMOLA_TESTS=ON", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"],
                       check=True, stdout=subprocess.DEVNULL)

    def build_targets(self, targets, timeout):
        try:
            r = subprocess.run(["cmake", "--build", self.build, "-j4", "--target"] + targets,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
            return r.returncode == 0
        except subprocess.TimeoutExpired:
            return False

    def run_test(self, name, timeout, fast=False):
        """True when the test passes; fast: stop at the first failure."""
        if not name.startswith("test_"):
            try:
                r = subprocess.run(["ctest", "--test-dir", self.build, "-R", f"^{name}$"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
                return r.returncode == 0
            except subprocess.TimeoutExpired:
                return False  # a hang is caught too
        # As ctest runs it, but a few processes each running many tests:
        # each test must leave nothing behind for the next.  Most of the
        # time goes in waiting for serial lines, so the shards run side by
        # side.
        prog = os.path.join(self.build, "tests", name)
        home = os.path.join(self.build, "test-home")
        env = dict(os.environ, MOLA_SOURCE_DIR=self.dir, MOLA_BINARY_DIR=self.build, MOLA_BACKUP_DIR="none",
                   XDG_CONFIG_HOME=home + "/config", XDG_CACHE_HOME=home + "/cache", XDG_DATA_HOME=home + "/data",
                   GTEST_TOTAL_SHARDS=str(SHARDS))
        args = [prog, "--gtest_brief=1"] + (["--gtest_fail_fast"] if fast else [])
        shards = [subprocess.Popen(args, cwd=os.path.join(self.build, "tests"), env=dict(env, GTEST_SHARD_INDEX=str(i)),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for i in range(SHARDS)]
        deadline = time.time() + timeout
        ok = True
        while ok and any(p.poll() is None for p in shards):
            ok = time.time() < deadline and all(p.returncode in (None, 0) for p in shards)
            time.sleep(0.05)
        ok = ok and all(p.returncode == 0 for p in shards)
        for p in shards:
            if p.poll() is None:
                p.kill()
            p.wait()
        return ok


def needs_of(tests):
    progs = [t for t in tests if t.startswith("test_")]
    return progs + (E2E_TARGETS if any(not t.startswith("test_") for t in tests) else [])


def baseline(trees, tests, timeout):
    """Each test run once with no fault, spread over the trees: the ones that
    fail, and a time limit for each from how long it took (a fault that makes
    a test hang is caught, so the limit must not be tight)."""
    failing, limits = [], {}
    lock = threading.Lock()

    def run(index):
        tree = trees[index]
        for t in tests[index::len(trees)]:
            began = time.time()
            ok = tree.run_test(t, 10 * timeout)
            with lock:
                if not ok:
                    failing.append(t)
                limits[t] = max(timeout, int(4 * (time.time() - began)) + 30)

    side_by_side(run, len(trees))
    return sorted(failing), limits


def side_by_side(fn, n):
    threads = [threading.Thread(target=fn, args=(i,)) for i in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def run_fault(tree, path, lines, fault, tests, timeout, limits):
    no, kind, new_line = fault
    target = os.path.join(tree.dir, path)
    original = "".join(lines)
    changed = lines[:no] + [new_line] + lines[no + 1:]
    try:
        with open(target, "w") as f:
            f.write("".join(changed))
        if not tree.build_targets(needs_of(tests), timeout):
            return "no build"
        for t in tests:
            if not tree.run_test(t, limits.get(t, timeout), fast=True):
                return "caught"
        return "not caught"
    finally:
        with open(target, "w") as f:
            f.write(original)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("files", nargs="*", help="source files, relative to the repository")
    ap.add_argument("--seed", type=int, default=29)
    ap.add_argument("--per-file", type=int, default=8, help="faults planted in each file")
    ap.add_argument("--jobs", type=int, default=2, help="scratch trees run side by side (at most 4)")
    ap.add_argument("--timeout", type=int, default=180,
                    help="seconds for one build; a test run gets this or four times its time with no fault")
    ap.add_argument("--tests", default="", help="comma-separated test programs or e2e tests for every file")
    ap.add_argument("--rev", default="HEAD", help="the commit to plant faults in (its files are read too)")
    ap.add_argument("--list", action="store_true", help="show the faults without planting them")
    ap.add_argument("--json", default="", help="write every result to this file too")
    ap.add_argument("--again", default="",
                    help="a --json file of an earlier run: plant only the faults it did not catch, keep the rest")
    args = ap.parse_args()
    if not args.files and not args.again:
        ap.error("name the files to plant faults in (or --again an earlier run)")

    repo = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True).stdout.strip()
    extra = [t for t in args.tests.split(",") if t]
    jobs_wanted = min(4, max(1, args.jobs))  # others build on this machine too
    work = []
    for path in args.files:
        lines, faults = sample(path, file_at(repo, args.rev, path), args.seed, args.per_file)
        for fault in faults:
            work.append((path, lines, fault))
    kept = []
    if args.again:
        work, kept = again(repo, args.rev, args.again)
        args.files = list(dict.fromkeys(r["file"] for r in kept + [{"file": w[0]} for w in work]))
    if args.list:
        for path, lines, (no, kind, new_line) in work:
            print(f"{path}:{no + 1}: {kind}: {lines[no].strip()}  ->  {new_line.strip()}")
        return 0

    # The tests must pass with no fault planted, or every fault looks caught.
    head = subprocess.run(["git", "-C", repo, "rev-parse", args.rev], capture_output=True, text=True).stdout.strip()
    every_test = sorted({t for path in args.files for t in tests_for(path, extra)})
    trees = [None] * jobs_wanted
    built = [False] * jobs_wanted

    def make(index):
        trees[index] = Tree(repo, head, index)
        built[index] = trees[index].build_targets(needs_of(every_test), 20 * args.timeout)

    side_by_side(make, jobs_wanted)
    if not all(built):
        sys.exit("fault_sampler: the tree does not build with no fault planted")
    failing, limits = baseline(trees, every_test, args.timeout)
    if failing:
        refused = sorted({p for p in args.files if set(tests_for(p, extra)) & set(failing)})
        print(f"fault_sampler: {', '.join(failing)} fail with no fault planted; not sampling "
              f"{', '.join(refused)}", file=sys.stderr)
        work = [w for w in work if w[0] not in refused]
        if not work:
            return 1

    # In a seeded mixed order, so that a run stopped early still covers every file.
    random.Random(args.seed).shuffle(work)
    # A kill stops as Ctrl+C does: each tree puts its file back first.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    jobs = queue.Queue()
    for w in work:
        jobs.put(w)
    results = []
    lock = threading.Lock()
    stop = threading.Event()
    started = time.time()

    def worker(index):
        tree = trees[index]
        while not stop.is_set():
            try:
                path, lines, fault = jobs.get_nowait()
            except queue.Empty:
                return
            outcome = run_fault(tree, path, lines, fault, tests_for(path, extra), args.timeout, limits)
            no, kind, new_line = fault
            with lock:
                results.append({"file": path, "line": no + 1, "kind": kind, "was": lines[no].strip(),
                                "now": new_line.strip(), "outcome": outcome})
                print(f"[{len(results)}/{len(work)}] {path}:{no + 1} {kind}: {outcome}", file=sys.stderr)

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(jobs_wanted)]
    for t in threads:
        t.start()
    try:
        for t in threads:
            while t.is_alive():
                t.join(0.5)
    except KeyboardInterrupt:
        # Each tree puts its file back when its fault has run.
        stop.set()
        print("fault_sampler: stopping after the faults that are running", file=sys.stderr)
        for t in threads:
            t.join()

    results += kept
    print(f"seed {args.seed}, {args.per_file} per file, {len(results)} faults in {time.time() - started:.0f} s\n")
    print(f"{'file':40} {'planted':>7} {'no build':>8} {'caught':>6} {'missed':>6}")
    gone = [r for r in results if r["outcome"] == "gone"]
    results = [r for r in results if r["outcome"] != "gone"]
    order = {p: i for i, p in enumerate(args.files)}
    for path in sorted({r["file"] for r in results}, key=order.get):
        rs = [r for r in results if r["file"] == path]
        count = lambda o: sum(1 for r in rs if r["outcome"] == o)
        print(f"{path:40} {len(rs):7} {count('no build'):8} {count('caught'):6} {count('not caught'):6}")
    built = [r for r in results if r["outcome"] != "no build"]
    caught = sum(1 for r in built if r["outcome"] == "caught")
    if built:
        print(f"{'all':40} {len(results):7} {len(results) - len(built):8} {caught:6} {len(built) - caught:6}"
              f"   ({100 * caught // len(built)}% of those that built)")
    missed = sorted((r for r in results if r["outcome"] == "not caught"), key=lambda r: (order[r["file"]], r["line"]))
    if missed:
        print("\nnot caught:")
        for r in missed:
            print(f"  {r['file']}:{r['line']}: {r['kind']}: {r['was']}  ->  {r['now']}")
    for r in gone:
        print(f"  gone (its line was changed): {r['file']}:{r['line']}: {r['was']}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results + gone, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
