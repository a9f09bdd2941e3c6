#!/usr/bin/env python3
"""Plants one small fault at a time in the given source files and reports
which of them the tests catch.

For each file a seeded sample of faults is drawn (a flipped comparison, a
dropped statement, a changed constant, an inverted condition, swapped
arguments, && for || and back, true for false).  Each fault is written into
the file of a scratch copy of the tree, only what the tests of that file's
layer need is rebuilt, those tests run (and the end-to-end tests that drive
the layer) with a time limit, and the file is put back.  Per file it prints
how many faults were planted, how many did not build, how many the tests
caught and how many they did not, and then every fault no test caught.

Run by hand from the repository (not part of the test command):

    python3 tools/fault_sampler.py --seed 29 --per-file 8 --jobs 3 \\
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
import shutil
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
    """Each line with comments, strings and character literals blanked out
    (same length), so that faults are planted in code only."""
    out = []
    in_block = False
    for line in lines:
        chars = list(line)
        i = 0
        n = len(chars)
        while i < n:
            if in_block:
                if line.startswith("*/", i):
                    chars[i] = chars[i + 1] = " "
                    i += 2
                    in_block = False
                else:
                    chars[i] = " "
                    i += 1
                continue
            c = line[i]
            if line.startswith("//", i):
                for k in range(i, n):
                    if chars[k] != "\n":
                        chars[k] = " "
                break
            if line.startswith("/*", i):
                chars[i] = chars[i + 1] = " "
                i += 2
                in_block = True
                continue
            if c in "\"'":
                quote = c
                j = i + 1
                while j < n and line[j] != quote:
                    j += 2 if line[j] == "\\" else 1
                for k in range(i + 1, min(j, n)):
                    chars[k] = " "
                i = j + 1
                continue
            i += 1
        code = "".join(chars)
        if code.lstrip().startswith("#"):
            code = " " * len(code)
        out.append(code)
    return out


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

    def __init__(self, repo, index, log):
        self.dir = f"/tmp/mola-faults-{os.getuid()}-{index}"
        self.build = os.path.join(self.dir, "build-faults")
        self.log = log
        head = subprocess.run(["git", "-C", repo, "rev-parse", "HEAD"], capture_output=True, text=True).stdout.strip()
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

    def run_test(self, name, timeout):
        """True when the test passes."""
        try:
            if name.startswith("test_"):
                prog = os.path.join(self.build, "tests", name)
                env = dict(os.environ, MOLA_SOURCE_DIR=self.dir, MOLA_BINARY_DIR=self.build, MOLA_BACKUP_DIR="none")
                r = subprocess.run([prog, "--gtest_brief=1"], cwd=os.path.join(self.build, "tests"), env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
            else:
                r = subprocess.run(["ctest", "--test-dir", self.build, "-R", f"^{name}$"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
            return r.returncode == 0
        except subprocess.TimeoutExpired:
            return False  # a hang is caught too


def run_fault(tree, path, lines, fault, tests, timeout):
    no, kind, new_line = fault
    target = os.path.join(tree.dir, path)
    original = "".join(lines)
    changed = lines[:no] + [new_line] + lines[no + 1:]
    progs = [t for t in tests if t.startswith("test_")]
    needs = progs + (E2E_TARGETS if any(not t.startswith("test_") for t in tests) else [])
    try:
        with open(target, "w") as f:
            f.write("".join(changed))
        if not tree.build_targets(needs, timeout):
            return "no build"
        for t in tests:
            if not tree.run_test(t, timeout):
                return "caught"
        return "not caught"
    finally:
        with open(target, "w") as f:
            f.write(original)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("files", nargs="+", help="source files, relative to the repository")
    ap.add_argument("--seed", type=int, default=29)
    ap.add_argument("--per-file", type=int, default=8, help="faults planted in each file")
    ap.add_argument("--jobs", type=int, default=2, help="scratch trees run side by side")
    ap.add_argument("--timeout", type=int, default=180, help="seconds for one build or one test run")
    ap.add_argument("--tests", default="", help="comma-separated test programs or e2e tests for every file")
    ap.add_argument("--list", action="store_true", help="show the faults without planting them")
    ap.add_argument("--json", default="", help="write every result to this file too")
    args = ap.parse_args()

    repo = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True).stdout.strip()
    extra = [t for t in args.tests.split(",") if t]
    work = []
    for path in args.files:
        with open(os.path.join(repo, path)) as f:
            lines, faults = sample(path, f.read(), args.seed, args.per_file)
        for fault in faults:
            work.append((path, lines, fault))
    if args.list:
        for path, lines, (no, kind, new_line) in work:
            print(f"{path}:{no + 1}: {kind}: {lines[no].strip()}  ->  {new_line.strip()}")
        return 0

    jobs = queue.Queue()
    for w in work:
        jobs.put(w)
    results = []
    lock = threading.Lock()
    stop = threading.Event()
    started = time.time()

    def worker(index):
        tree = Tree(repo, index, None)
        while not stop.is_set():
            try:
                path, lines, fault = jobs.get_nowait()
            except queue.Empty:
                return
            outcome = run_fault(tree, path, lines, fault, tests_for(path, extra), args.timeout)
            no, kind, new_line = fault
            with lock:
                results.append({"file": path, "line": no + 1, "kind": kind, "was": lines[no].strip(),
                                "now": new_line.strip(), "outcome": outcome})
                print(f"[{len(results)}/{len(work)}] {path}:{no + 1} {kind}: {outcome}", file=sys.stderr)

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(max(1, args.jobs))]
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

    print(f"seed {args.seed}, {args.per_file} per file, {len(results)} faults in {time.time() - started:.0f} s\n")
    print(f"{'file':40} {'planted':>7} {'no build':>8} {'caught':>6} {'missed':>6}")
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
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
