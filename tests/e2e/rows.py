#!/usr/bin/env python3
"""The end-to-end table's driver: runs its rows against a build of the tool.

    rows.py --rows FILE --platform native|wine|windows [--work DIR] [--row NAME]... -- COMMAND...

FILE is the table as `quorvel_e2e_tests --rows=FILE` writes it (the rows are
tests/e2e/e2e_test.cc's); COMMAND runs the tool: build/native/quorvel,
`tests/win32/wine-run.sh build/win32/quorvel.exe` under Wine (on a Wine
server up already: a row lowers the file-size limit, which a server it
started would keep), `quorvel.exe` on Windows. --row runs only the rows
named, else every row runs.

Each row runs in a fresh directory DIR/qe2e-XXXXXX (DIR: /tmp on POSIX
whatever TMPDIR says, since a report holds the directory's name and a row
under a file-size limit counts its bytes; the system's temporary folder on
Windows): its files are made in r/w, the tool runs there, and a row passes
when
- the exit status is its outcome's;
- standard output holds exactly the report (a limited file as much of it
  as fits; /dev/full, a closed descriptor and a socket without a reader
  are not read);
- standard error holds exactly its lines (under Wine without Wine's
  "Unhandled" announcement);
- every name under r is still there, the same file with the same bytes, and
  the only new one is the expected link, a second name of its file;
and, for a row that writes standard error with standard output a pipe or a
file, a second run with standard error into the same pipe or file (2>&1)
gives only whole lines of the report and of standard error, each stream's
in its order. A row marked as differing on the platform is skipped, with
its reason.

Standard output goes where the row says: a pipe; a non-blocking pipe, full
when the tool starts and read only after a pause; a regular file; one under
a file-size limit (RLIMIT_FSIZE) that refuses every write or takes the
first N bytes, SIGXFSZ ignored or at its default; /dev/full; no
descriptor 1 at all; or a stream socket, a socketpair's end, with its other
end read or closed. On Windows only a pipe and a file; the other rows are
said to be skipped.

The placeholders of the rows, in this layout:
  {W}  the current directory, Windows' name   Z:\\tmp\\qe2e-XXXXXX\\r\\w
  {p}  the same without its drive             \\tmp\\qe2e-XXXXXX\\r\\w
  {R}  the root, parent of {W}                Z:\\tmp\\qe2e-XXXXXX\\r
  {P}  the current directory, POSIX' name     /tmp/qe2e-XXXXXX/r/w
  {L}  a name stem long enough that the name block passes 128 bytes
  {D}  the drive of the current directory, {d} in lower case  (Z, z)
  {O}  a drive other than that one, {o} in lower case         (C, c)
and, on standard error, what the system says (SYSTEM_SAYS).

Prints a line for each row (ok, skip with the reason, FAIL with every
check that failed and the directory kept for a look) and a summary. Exit
status 0 when every row that ran passed, 1 when one failed, 77 when none
ran (ctest's SKIP_RETURN_CODE; a run that proves nothing is no pass).
"""
import argparse
import json
import os
import random
import re
import selectors
import shutil
import signal
import socket
import string
import subprocess
import sys
import tempfile
import time

if os.name == "posix":
    import fcntl
    import resource

# Beside this file in the source tree's tests/, or beside it where it was
# copied with it (the Windows workflow's artifact).
sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")]
from wine_ways import windows_name, without_announcement  # noqa: E402

# What the system says on standard error, on each platform.
SYSTEM_SAYS = {
    # The error numbers of a file too large and of a full device.
    "{efbig}": {"native": "27", "wine": "31", "windows": "31"},
    "{enospc}": {"native": "28", "wine": "112", "windows": "112"},
    # A pipe or socket whose reader has gone.
    "{epipe}": {"native": "32", "wine": "233", "windows": "232"},
    # The reason given for a refused link, with its number.
    "{eexist}": {
        "native": "File exists (error 17)",
        "wine": "File already exists (error 183)",
        "windows": "Cannot create a file when that file already exists (error 183)"},
    "{enoent}": {
        "native": "No such file or directory (error 2)",
        "wine": "Path not found (error 3)",
        "windows": "The system cannot find the path specified (error 3)"},
}
LONG_STEM = "a_name_long_enough_to_take_the_name_block_past_128_bytes"
LIMITED = ("refusing_file", "limited_file")
FILES = ("file",) + LIMITED
# The rows under a file-size limit count on a report of their length, a
# name block under the 128-byte buffer among them: a current directory this
# long at most.
LONGEST_CWD = 40
# What standard output can be on Windows; the rest is POSIX's.
WINDOWS_OUTPUTS = ("pipe", "file")
# Long enough for the tool to reach its first write into the full pipe,
# Wine's start-up included.
DRAIN_AFTER = 1.0
TIMEOUT = 120
SKIPPED = 77


def places(platform, root, cwd):
    """The placeholders and what they stand for in this run."""
    if platform == "windows":
        here, parent = cwd, root
        drive = cwd[0]
        other = "C" if drive != "C" else "D"
        posix = cwd[2:].replace("\\", "/")
    else:
        here, parent = windows_name(cwd), windows_name(root)
        drive, other = "Z", "C"
        posix = cwd
    values = {
        "{W}": here, "{p}": here[2:], "{R}": parent, "{P}": posix, "{L}": LONG_STEM,
        "{D}": drive, "{d}": drive.lower(), "{O}": other, "{o}": other.lower(),
    }
    for place, says in SYSTEM_SAYS.items():
        values[place] = says[platform]
    return values


UNKNOWN_PLACE = re.compile(r"\{[A-Za-z]\w*\}")


def expand(text, values):
    for place, value in values.items():
        text = text.replace(place, value)
    # A misspelt placeholder would make another case that could still pass.
    unknown = UNKNOWN_PLACE.search(text)
    if unknown:
        raise ValueError("no such placeholder %s in %r" % (unknown.group(), text))
    return text


def make_directory(parent):
    """A fresh parent/qe2e-XXXXXX, six letters or digits as mkdtemp(3) makes
    them: the report's length depends on the name's."""
    letters = string.ascii_letters + string.digits
    while True:
        path = os.path.join(parent, "qe2e-" + "".join(random.choices(letters, k=6)))
        try:
            os.mkdir(path, 0o700)
            return path
        except FileExistsError:
            continue


def make_files(files, cwd, values):
    """"x/" a directory, "x -> y" a symbolic link to y, anything else a file
    whose content is its own name."""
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
    """Every name below root, "/"-separated: (directory, file id, bytes),
    links not followed but read through."""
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
            tree[os.path.relpath(path, root).replace(os.sep, "/")] = (directory, st.st_ino, content)
    return tree


class Run:
    def __init__(self, status, signal, out, err, timed_out=False):
        self.status, self.signal, self.out, self.err, self.timed_out = (
            status, signal, out, err, timed_out)


def run_windows(command, cwd, row, out_path, merged):
    """Standard output to a pipe or a file, as Windows has them."""
    with open(out_path, "w+b") as out_file:
        try:
            done = subprocess.run(
                command, cwd=cwd, stdin=subprocess.DEVNULL,
                stdout=out_file if row["out"] == "file" else subprocess.PIPE,
                stderr=subprocess.STDOUT if merged else subprocess.PIPE, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return Run(-1, 0, b"", b"", timed_out=True)
        out_file.seek(0)
        out = out_file.read() if row["out"] == "file" else done.stdout
    return Run(done.returncode, 0, out, done.stderr or b"")


def run_posix(command, cwd, row, out_path, merged):
    """Standard output where the row says; both pipes read until the tool
    has exited (not until end of file: a program it started, such as a
    Wine server, may hold them open after that)."""
    kind = row["out"]
    held = kind == "non_blocking_pipe"
    child_out = out_read = None
    filler = 0
    if kind in ("pipe", "non_blocking_pipe"):
        out_read, child_out = os.pipe()
        if held:
            # The flag is on the open pipe, so the tool's descriptor 1 has it
            # too. A small pipe keeps the filler small.
            try:
                fcntl.fcntl(child_out, fcntl.F_SETPIPE_SZ, 4096)
            except OSError:
                pass
            os.set_blocking(child_out, False)
            chunk = b"#" * 4096
            while True:
                try:
                    filler += os.write(child_out, chunk)
                except BlockingIOError:
                    break
    elif kind in FILES:
        child_out = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o644)
    elif kind in ("socket", "socket_without_reader"):
        out_read, child_out = (end.detach() for end in socket.socketpair())
        if kind == "socket_without_reader":
            os.close(out_read)
            out_read = None
    elif kind == "dev_full":
        child_out = os.open("/dev/full", os.O_WRONLY | os.O_CLOEXEC)
    elif kind != "closed":
        raise ValueError("no such standard output: %s" % kind)
    err_read = err_write = None
    if not merged:
        err_read, err_write = os.pipe()

    limit = {"refusing_file": 0, "limited_file": row["limit"]}.get(kind)

    def in_the_child():
        if kind == "closed":
            os.close(1)
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            signal.signal(signal.SIGXFSZ,
                          signal.SIG_DFL if row["signal_default"] else signal.SIG_IGN)

    try:
        child = subprocess.Popen(
            command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=child_out,
            stderr=subprocess.STDOUT if merged else err_write, preexec_fn=in_the_child)
    finally:
        for fd in (child_out, err_write):
            if fd is not None:
                os.close(fd)

    sinks = {}
    selector = selectors.DefaultSelector()
    for fd in (out_read, err_read):
        if fd is not None:
            os.set_blocking(fd, False)
            sinks[fd] = bytearray()
    if err_read is not None:
        selector.register(err_read, selectors.EVENT_READ)
    start = time.monotonic()
    # Standard output is left alone while the pipe is held full.
    drain_at = start + DRAIN_AFTER if held else start
    if out_read is not None and not held:
        selector.register(out_read, selectors.EVENT_READ)
    # The tool's exit wakes the wait through a pidfd where the kernel gives
    # one; elsewhere the wait wakes now and then to look.
    try:
        exit_watch = os.pidfd_open(child.pid)
        selector.register(exit_watch, selectors.EVENT_READ)
    except (AttributeError, OSError):
        exit_watch = None

    def drain(fd):
        """True at end of file."""
        while True:
            try:
                chunk = os.read(fd, 65536)
            except BlockingIOError:
                return False
            if not chunk:
                return True
            sinks[fd] += chunk

    timed_out = False
    while child.poll() is None:
        now = time.monotonic()
        if now > start + TIMEOUT:
            child.kill()
            child.wait()
            timed_out = True
            break
        if held and now >= drain_at:
            held = False
            selector.register(out_read, selectors.EVENT_READ)
        wait = 0.05 if exit_watch is None else 1.0
        if held:
            wait = min(wait, drain_at - now)
        for key, _ in selector.select(max(wait, 0)):
            if key.fd != exit_watch and drain(key.fd):
                selector.unregister(key.fd)
    # What the tool wrote just before it exited.
    for fd in sinks:
        drain(fd)
        os.close(fd)
    if exit_watch is not None:
        os.close(exit_watch)
    selector.close()

    status = child.returncode
    signal_number = -status if status < 0 else 0
    if signal_number:
        status = 128 + signal_number
    if kind in FILES:
        with open(out_path, "rb") as f:
            out = f.read()
    else:
        # A pipe gives back bytes in the order they went in: the filler first.
        out = bytes(sinks.get(out_read, b""))[filler:]
    return Run(status, signal_number, out, bytes(sinks.get(err_read, b"")), timed_out)


def lines(text):
    """text cut after each LF, every piece with its line end."""
    return [piece for piece in re.split(rb"(?<=\n)", text) if piece]


class Row:
    """One row's run: the checks that failed, as lines."""

    def __init__(self, row, options):
        self.row, self.options = row, options
        self.failures = []
        self.bases = []

    def fail(self, text):
        self.failures.append(text)

    def start(self):
        """A fresh layout: its root, its current directory, its places."""
        base = make_directory(self.options.work)
        self.bases.append(base)
        root = os.path.join(base, "r")
        cwd = os.path.join(root, "w")
        os.makedirs(cwd)
        values = places(self.options.platform, root, cwd)
        if self.row["out"] in LIMITED and len(values["{W}"]) > LONGEST_CWD:
            raise ValueError("the current directory is too long for a file-size limit's"
                             " row (%d bytes at most): %s" % (LONGEST_CWD, values["{W}"]))
        make_files(self.row["files"], cwd, values)
        return base, root, cwd, values

    def run(self, base, cwd, values, merged):
        command = self.options.command + [expand(arg, values) for arg in self.row["args"]]
        runner = run_windows if self.options.platform == "windows" else run_posix
        run = runner(command, cwd, self.row, os.path.join(base, "stdout"), merged)
        if run.timed_out:
            self.fail("timed out")
        if run.signal:
            self.fail("ended by signal %d" % run.signal)
        if run.status != self.row["status"]:
            self.fail("exit status %d, expected %d (%s)"
                      % (run.status, self.row["status"], self.row["outcome"]))
        return run

    def program_error(self, error):
        """Standard error as the program wrote it."""
        return without_announcement(error) if self.options.platform == "wine" else error

    def expected(self, values):
        report = expand(self.row["report"], values).encode()
        error = "".join(expand(line, values) + "\r\n" for line in self.row["error"]).encode()
        return report, error

    def check(self):
        base, root, cwd, values = self.start()
        before = snapshot(root)
        run = self.run(base, cwd, values, merged=False)
        report, error = self.expected(values)
        kind = self.row["out"]
        if kind not in ("dev_full", "closed", "socket_without_reader"):
            if kind == "limited_file":
                report = report[:self.row["limit"]]
            if run.out != report:
                self.fail("report %r, expected %r" % (run.out, report))
        got_error = self.program_error(run.err)
        if got_error != error:
            self.fail("standard error %r, expected %r" % (got_error, error))
        self.check_disk(before, snapshot(root), values)

    def check_disk(self, before, after, values):
        """Every name that was there is the same file with the same content,
        and the only new name is the expected link."""
        for name, (directory, file_id, content) in before.items():
            if name not in after:
                self.fail("%s: removed" % name)
                continue
            now = after.pop(name)
            if now[0] != directory:
                self.fail("%s: a directory became a file, or a file a directory" % name)
            elif now[1] != file_id:
                self.fail("%s: replaced" % name)
            elif now[2] != content:
                self.fail("%s: changed, %r" % (name, now[2]))
        # A row expects the link its outcome leaves.
        link_after = self.row["link_after"]
        if link_after != "told" and (self.row["link"] is not None) != (link_after == "made"):
            self.fail("the row against its outcome %s, which leaves %s link"
                      % (self.row["outcome"], "a" if link_after == "made" else "no"))
        if self.row["link"] is not None:
            link, link_of = (os.path.normpath(os.path.join("w", expand(name, values)))
                             .replace(os.sep, "/")
                             for name in (self.row["link"], self.row["link_of"]))
            found, original = after.pop(link, None), before[link_of]
            if found is None:
                self.fail("no link %s" % link)
            elif found[0]:
                self.fail("%s is a directory" % link)
            elif found[1] != original[1]:
                self.fail("%s is not a second name of %s" % (link, link_of))
            elif found[2] != original[2]:
                self.fail("%s holds %r, not %s's bytes" % (link, found[2], link_of))
        for name in sorted(after):
            self.fail("unexpected new name %s" % name)

    def merges(self):
        return bool(self.row["error"]) and self.row["out"] in ("pipe", "file")

    def check_merged(self):
        """Both streams in one pipe or file (2>&1), as a log or a script reads
        them: every line is a whole line of the report or of standard error,
        each stream's in its own order; no error line lands inside a report
        line."""
        base, _, cwd, values = self.start()
        run = self.run(base, cwd, values, merged=True)
        report, error = (lines(text) for text in self.expected(values))
        in_report = in_error = 0
        for line in lines(self.program_error(run.out)):
            if in_report < len(report) and line == report[in_report]:
                in_report += 1
            elif in_error < len(error) and line == error[in_error]:
                in_error += 1
            else:
                self.fail("2>&1: not a line of either stream: %r" % line)
        if in_report != len(report):
            self.fail("2>&1: report lines missing: %r" % report[in_report:])
        if in_error != len(error):
            self.fail("2>&1: error lines missing: %r" % error[in_error:])


def skip_reason(row, platform):
    reason = row["differs"].get(platform)
    if reason is not None:
        return "differs on %s: %s" % (platform, reason)
    if platform == "windows" and row["out"] not in WINDOWS_OUTPUTS:
        return "standard output to %s is made on POSIX only" % row["out"]
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    parser.add_argument("--rows", required=True)
    parser.add_argument("--platform", required=True, choices=("native", "wine", "windows"))
    parser.add_argument("--work", help="where the rows' directories are made")
    parser.add_argument("--row", action="append", help="run this row only (again: and this)")
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    if options.work is None:
        options.work = tempfile.gettempdir() if options.platform == "windows" else "/tmp"
    options.work = os.path.abspath(options.work)
    # The rows run in directories of their own.
    if os.path.exists(options.command[0]):
        options.command[0] = os.path.abspath(options.command[0])
    if options.platform == "windows":
        # The drive letter as the system gives a current directory.
        options.work = options.work[0].upper() + options.work[1:]

    with open(options.rows, encoding="utf-8") as f:
        rows = json.load(f)["rows"]
    if options.row:
        unknown = sorted(set(options.row) - {row["name"] for row in rows})
        if unknown:
            parser.error("no such row: %s" % ", ".join(unknown))
        rows = [row for row in rows if row["name"] in options.row]

    counts = {"ok": 0, "skipped": 0, "failed": 0}
    for row in rows:
        name = row["name"]
        reason = skip_reason(row, options.platform)
        if reason is not None:
            print("skip %s: %s" % (name, reason), flush=True)
            counts["skipped"] += 1
            continue
        check = Row(row, options)
        try:
            check.check()
            if check.merges():
                check.check_merged()
        except (OSError, ValueError, KeyError) as error:
            check.fail("cannot run the row: %s" % error)
        if check.failures:
            print("FAIL %s (kept: %s)" % (name, ", ".join(check.bases)))
            for failure in check.failures:
                print("  " + failure)
            counts["failed"] += 1
        else:
            for base in check.bases:
                shutil.rmtree(base)
            print("ok %s%s" % (name, " (and 2>&1)" if check.merges() else ""))
            counts["ok"] += 1
        sys.stdout.flush()
    print("rows: %(ok)d ok, %(skipped)d skipped, %(failed)d failed" % counts)
    if counts["failed"]:
        return 1
    return 0 if counts["ok"] else SKIPPED


if __name__ == "__main__":
    sys.exit(main())
