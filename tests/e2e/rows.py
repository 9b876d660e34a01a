#!/usr/bin/env python3
"""The end-to-end table's rows, run where its own program cannot run.

    rows.py --rows FILE --platform native|wine|windows [--work DIR] -- COMMAND...

FILE is the table as `quorvel_e2e_tests --rows=FILE` writes it; COMMAND runs
the tool (`quorvel.exe` on Windows, `wine-run.sh quorvel.exe` under Wine).
Each row runs as the table's program runs it: in a fresh directory DIR/
qe2e-XXXXXX/r/w, with its files made first, and its exit status, report
bytes, standard error and every change under r checked. Standard output
goes to a pipe or a file; the rows that need more of the POSIX harness (a
file-size limit, a full or non-blocking pipe, no descriptor 1) are left to
that program, and said so.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

# Beside this file in the source tree's tests/, or beside it where it was
# copied with it (the Windows workflow's artifact).
sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")]
from wine_ways import windows_name, without_announcement  # noqa: E402
OUTPUTS = ("pipe", "file")


def places(table, platform, root, cwd):
    """The placeholders of the table and what they stand for in this run."""
    if platform == "windows":
        here = cwd
        drive, other = cwd[0], "C" if cwd[0] != "C" else "D"
        parent = root
        posix = cwd[2:].replace("\\", "/")
    else:
        here = windows_name(cwd)
        drive, other = "Z", "C"
        parent = windows_name(root)
        posix = cwd
    values = {
        "{W}": here, "{p}": here[2:], "{R}": parent, "{P}": posix,
        "{L}": table["long_stem"],
        "{D}": drive, "{d}": drive.lower(), "{O}": other, "{o}": other.lower(),
    }
    for says in table["system_says"]:
        values[says["place"]] = says[platform]
    return values


def expand(text, values):
    for place, value in values.items():
        text = text.replace(place, value)
    return text


def make_files(files, cwd, values):
    for entry in files:
        entry = expand(entry, values)
        if " -> " in entry:
            name, target = entry.split(" -> ", 1)
            os.symlink(target, os.path.join(cwd, name))
        elif entry.endswith("/"):
            os.makedirs(os.path.join(cwd, entry), exist_ok=True)
        else:
            path = os.path.join(cwd, entry)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(("content of " + entry + "\n").encode())


def snapshot(root):
    """Every name below root, "/"-separated: (directory, file id, bytes)."""
    tree = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(top, name)
            st = os.lstat(path)
            directory = os.path.isdir(path) and not os.path.islink(path)
            content = b""
            if not directory:
                try:
                    with open(path, "rb") as f:
                        content = f.read()
                except OSError:
                    content = b"<missing>"
            key = os.path.relpath(path, root).replace(os.sep, "/")
            tree[key] = (directory, st.st_ino, content)
    return tree


def key(name, values):
    return os.path.normpath(os.path.join("w", expand(name, values))).replace(os.sep, "/")


def run_row(row, table, options):
    """The row's failures, as lines; empty when it passed."""
    base = tempfile.mkdtemp(prefix="qe2e-", dir=options.work)
    root = os.path.join(base, "r")
    cwd = os.path.join(root, "w")
    os.makedirs(cwd)
    values = places(table, options.platform, root, cwd)
    make_files(row["files"], cwd, values)
    before = snapshot(root)

    args = [expand(arg, values) for arg in row["args"]]
    out_path = os.path.join(base, "stdout")
    failures = []
    with open(out_path, "w+b") as out_file:
        try:
            run = subprocess.run(
                options.command + args, cwd=cwd, stdin=subprocess.DEVNULL,
                stdout=out_file if row["out"] == "file" else subprocess.PIPE,
                stderr=subprocess.PIPE, timeout=120)
        except subprocess.TimeoutExpired:
            return ["timed out"], base
        out_file.seek(0)
        report = out_file.read() if row["out"] == "file" else run.stdout

    if run.returncode != row["status"]:
        failures.append("exit status %d, expected %d" % (run.returncode, row["status"]))
    want = expand(row["report"], values).encode()
    if report != want:
        failures.append("report %r, expected %r" % (report, want))
    error = run.stderr
    if options.platform == "wine":
        error = without_announcement(error)
    want = "".join(expand(line, values) + "\r\n" for line in row["error"]).encode()
    if error != want:
        failures.append("standard error %r, expected %r" % (error, want))

    # Every name that was there is the same file with the same bytes, and
    # the only new name is the expected link.
    after = snapshot(root)
    for name, node in before.items():
        if name not in after:
            failures.append("%s: removed" % name)
        elif after.pop(name) != node:
            failures.append("%s: replaced or changed" % name)
    if row["link"] is not None:
        link = key(row["link"], values)
        original = before[key(row["link_of"], values)]
        found = after.pop(link, None)
        if found is None:
            failures.append("no link %s" % link)
        elif found != original:
            failures.append("%s is not a second name of %s" % (link, row["link_of"]))
    failures += ["unexpected new name %s" % name for name in sorted(after)]
    return failures, base


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    parser.add_argument("--rows", required=True)
    parser.add_argument("--platform", required=True, choices=("native", "wine", "windows"))
    parser.add_argument("--work", default=tempfile.gettempdir(),
                        help="where the rows' directories are made")
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    options.work = os.path.abspath(options.work)
    # The rows run in directories of their own.
    if os.path.exists(options.command[0]):
        options.command[0] = os.path.abspath(options.command[0])
    if options.platform == "windows":
        # The drive letter as the system gives a current directory.
        options.work = options.work[0].upper() + options.work[1:]

    with open(options.rows, encoding="utf-8") as f:
        table = json.load(f)
    counts = {"ok": 0, "skipped": 0, "failed": 0}
    for row in table["rows"]:
        name = row["name"]
        reason = row["differs"].get(options.platform)
        if reason is None and row["out"] not in OUTPUTS:
            reason = "standard output to %s needs the table's own program" % row["out"]
        if reason is not None:
            print("skip %s: %s" % (name, reason))
            counts["skipped"] += 1
            continue
        failures, base = run_row(row, table, options)
        if failures:
            print("FAIL %s (kept: %s)" % (name, base))
            for failure in failures:
                print("  " + failure)
            counts["failed"] += 1
        else:
            shutil.rmtree(base)
            print("ok %s" % name)
            counts["ok"] += 1
    print("rows: %(ok)d ok, %(skipped)d skipped, %(failed)d failed" % counts)
    # A table that ran nothing proves nothing.
    return 1 if counts["failed"] or not counts["ok"] else 0


if __name__ == "__main__":
    sys.exit(main())
