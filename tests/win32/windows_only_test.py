#!/usr/bin/env python3
"""What only the Windows executable has, run under Wine from the Linux side,
and the cases that need no Wine on Windows itself (--platform windows: the
raw command lines, the default failure handler and the fault probe, names
the code page cannot hold, the UTF-8 edition's wide line).

- Raw command lines, handed over exactly by the launcher (CreateProcessA).
- The ANSI code page 932, whose trail bytes include the backslash 0x5C.
- The default failure handler, with the system's filter letting it run (the
  prefix names a crash debugger that does not exist) and declining (the
  child runs under the launcher as its debugger), and shown the fault's own
  record and context; a fault inside the route's handler, left to the
  system. The fault probe's map (PROBE.map) places its faulting write.
- On a stock prefix (--stock-prefix: AeDebug starts winedbg, as Wine sets
  it up) and on the test prefix, both of the architecture --prefix-arch
  names (win32, or win64, where a 32-bit program runs through WOW64): an
  I/O failure is reported with status 1 and never reaches the crash
  filter; a fault still does, announced at the faulting instruction, and
  winedbg reports a fault inside the route's handler.
- A console, through a pseudo-terminal (`script`), which Wine's conhost
  makes a real one: the report and the failure report shown as typed in
  either edition, a character cut by the buffer's end shown whole, and a
  CR LF it cuts, the LF a console write of one character.
- The UTF-8 edition (--utf8-tool): Greek, CJK and 4-byte names, which no
  ANSI code page holds together, and the byte limits counted in UTF-8.
- Names the code page cannot hold: never read as a look-alike (best fit),
  but with "?", which no name holds, and told on standard error.

Standard output on /dev/full and on a file that refuses writes is not here:
the end-to-end table has those rows, with the Windows error codes, and
tests/run-all.sh runs it against the executable under Wine.

Items with a drive part are printed as typed, so the name block shows what
argument intake made of a line. Every case runs in a fresh directory.
"""
import argparse
import os
import platform
import re
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

# Beside this file's folder in the source tree, or beside it where it was
# copied with it (the Windows workflow's artifact).
sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")]
from wine_ways import dispatches_stack_overflow, windows_name, without_announcement  # noqa: E402

OPTIONS = None  # the paths given on the command line

CP932 = "cp932"
JAPANESE = {"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8"}
HYOU = "\u8868"  # 0x95 0x5C in code page 932
SO = "\u30bd"  # 0x83 0x5C

USAGE = b"\r\nCreate HardLink File.\r\n ex.>quorvel OrgLink [CreateLink]\r\n\r\nby mirelane\r\n"
NOT_FOUND = b"ng. OrgLink not Found.\r\n"

def block(org, new):
    return b"org: " + org + b"\r\nnew: " + new + b"\r\n\r\n"


def on_wine():
    return OPTIONS.platform == "wine"


def tool_name(path):
    """A path of this machine as the tool names it: under Wine its Z: name."""
    return windows_name(path) if on_wine() else path


def machine(exe):
    """The processor an executable is for, from its PE header."""
    with open(exe, "rb") as f:
        header = f.read(4096)
    offset = int.from_bytes(header[0x3C:0x40], "little")
    return {0x14C: "i686", 0x8664: "x86_64"}[int.from_bytes(header[offset + 4:offset + 6], "little")]


# The probe's faulting write, a function in a section of its own
# (fault_probe.cc).
FAULTING_WRITE = "quorvel_probe_WriteThroughNull"


def assert_at_faulting_write(case, address, image=None):
    """Fails `case` unless `address` lies in the probe's faulting write, as
    the linker's map beside the probe places it: an address of the probe
    loaded at `image`, or, without it, where it prefers to be."""
    with open(OPTIONS.probe + ".map") as f:
        text = f.read()
    base = re.search(r"^\s+0x([0-9a-f]+)\s+__image_base__ = ", text, re.M)
    place = re.search(r"^ \.text\$" + FAULTING_WRITE + r"\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s",
                      text, re.M)
    if not (base and place):
        raise AssertionError(f"{OPTIONS.probe}.map places no image base or {FAULTING_WRITE}")
    if image is not None:
        address = address - image + int(base.group(1), 16)
    start = int(place.group(1), 16)
    end = start + int(place.group(2), 16)
    case.assertTrue(start <= address < end,
                    f"{address:#x} is not in {FAULTING_WRITE} [{start:#x}, {end:#x})")


# A division by zero inside the route's handler, where an access violation
# took the run (fault_probe.cc): the handler on its own fiber, and on what
# is left of the faulting stack, below the route's frame, where no fiber
# could be made.
HANDLER_FAULTS = [
    ("on the handler's own fiber", "divide@handler"),
    ("on the faulting stack", "divide@bare-handler"),
]


def wine_only(case):
    """A test class that needs Wine's own ways (its prefixes, its console,
    a code page chosen by the locale)."""
    original = case.setUp

    def setUp(self):
        if not on_wine():
            self.skipTest("Wine only")
        original(self)

    case.setUp = setUp
    return case


class Run:
    def __init__(self, stdout, stderr, code):
        self.stdout, self.stderr, self.code = stdout, stderr, code


class WineCase(unittest.TestCase):
    """A fresh directory and ways to run the tool in it."""

    environment = {}
    prefix_option = "prefix"

    def setUp(self):
        # The long form: Windows' temporary folder may be named by a short one.
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="quorvel-win32-"))
        self.addCleanup(shutil.rmtree, self.dir, True)

    def env(self, extra=None):
        env = dict(os.environ)
        if on_wine():
            env.update({"WINEDEBUG": "-all",
                        "QUORVEL_WINEPREFIX": getattr(OPTIONS, self.prefix_option)})
        for name in ("LANG", "LC_ALL", "QUORVEL_PROBE_FAULT", "QUORVEL_PROBE_SHOW_FILTER"):
            env.pop(name, None)
        env.update(self.environment)
        env.update(extra or {})
        return env

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def make_file(self, *parts, content=b"data"):
        os.makedirs(os.path.dirname(self.path(*parts)), exist_ok=True)
        with open(self.path(*parts), "wb") as f:
            f.write(content)

    def launch(self, line, program=None, cwd=None, debug=False, no_stdout=False, env=None,
               utf8=False, utf16=False, raw=False, merged=False, timeout=120):
        """Runs `program` (the tool) with the raw command line `line` (bytes;
        with `utf8`, UTF-8 handed over as UTF-16; with `utf16`, UTF-16LE
        handed over as it is); `merged`: standard error into standard
        output's file (2>&1)."""
        code_file = self.path(".exit-code")
        command = ([OPTIONS.wine_run] if on_wine() else []) + [OPTIONS.launch]
        if debug:
            command.append("--debug")
        if no_stdout:
            command.append("--no-stdout")
        if utf8:
            command.append("--utf8")
        if utf16:
            command.append("--utf16")
        command += ["--exit-code", tool_name(code_file),
                    tool_name(program or OPTIONS.tool), line.hex()]
        stdout, stderr, _ = self.run_captured(command, cwd=cwd or self.dir, env=self.env(env),
                                              raw=raw, merged=merged, timeout=timeout)
        with open(code_file) as f:
            code = int(f.read(), 16)
        os.unlink(code_file)
        return Run(stdout, stderr, code)

    def run_captured(self, command, cwd, env, stdout_path=None, raw=False, merged=False,
                     timeout=120):
        """Runs `command`; answers its standard output (a file, unread when
        `stdout_path` is given), standard error (a pipe) and exit status;
        past `timeout` seconds it is ended, and the case fails.
        The services that Wine starts beside a program may hold the pipe
        long after it ends, so it is read only up to what is there once the
        program has ended, not to its end. Wine's own announcement of an
        unhandled failure is taken out, unless `raw`."""
        given = stdout_path is not None
        stdout_path = stdout_path or self.path(".stdout")
        with open(stdout_path, "wb") as out:
            process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                       stdout=out,
                                       stderr=subprocess.STDOUT if merged else subprocess.PIPE)
            try:
                if not on_wine():  # nothing else holds the pipe
                    stderr = process.communicate(timeout=timeout)[1]
                code = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                if process.stderr:
                    process.stderr.close()
                raise
        if merged:
            stderr = b""
        elif on_wine():
            stderr = b""
            while select.select([process.stderr], [], [], 0.2)[0]:
                chunk = os.read(process.stderr.fileno(), 65536)
                if not chunk:
                    break
                stderr += chunk
        if process.stderr:
            process.stderr.close()
        stdout = None
        if not given:
            with open(stdout_path, "rb") as f:
                stdout = f.read()
            os.unlink(stdout_path)
            if merged and not raw:
                stdout = without_announcement(stdout)
        return stdout, stderr if raw else without_announcement(stderr), code

    def inode(self, *parts):
        try:
            return os.stat(self.path(*parts)).st_ino
        except FileNotFoundError:
            return None


class RawCommandLineTest(WineCase):
    def test_items_are_cut_by_the_intake_rules(self):
        rows = [
            ("a quoted name keeps its final backslash and swallows nothing",
             b'q "C:\\dir\\" C:\\x.txt', block(b"C:\\dir\\", b"C:\\x.txt") + NOT_FOUND, 2),
            ("touching quoted and unquoted runs form one item",
             b'q C:"a b"c "C:x"y', block(b"C:a bc", b"C:xy") + NOT_FOUND, 2),
            ("bytes 1 to 32 separate items",
             b"q\x01C:a\x1fC:b\x09\x0a\x20", block(b"C:a", b"C:b") + NOT_FOUND, 2),
            ("pairs of quotes are skipped before items",
             b'q """" C:a "" C:b', block(b"C:a", b"C:b") + NOT_FOUND, 2),
            ("a line of pairs alone has no argument", b'q "" ""', USAGE, 1),
            ("a lone quote at the end is an empty item, which ends the list",
             b'q C:a "', block(b"C:a", b"C:\\a_HardLink1") + NOT_FOUND, 2),
            ("the program's own name may be quoted with spaces",
             b'"x y\\" C:a C:b', block(b"C:a", b"C:b") + NOT_FOUND, 2),
        ]
        for what, line, stdout, code in rows:
            with self.subTest(what):
                run = self.launch(line)
                self.assertEqual(run.stdout, stdout)
                self.assertEqual(run.stderr, b"")
                self.assertEqual(run.code, code)


@wine_only
class CodePage932Test(WineCase):
    """Names whose trail byte is 0x5C, where a byte-wise rule would split."""

    environment = JAPANESE

    def test_names_with_trail_byte_backslash(self):
        here = tool_name(self.dir)
        rows = [
            # what, file to make, working directory, line, org, new
            ("as the file", [HYOU + ".txt"], [], "q " + HYOU + ".txt",
             here + "\\" + HYOU + ".txt", here + "\\" + HYOU + "_HardLink1.txt"),
            # Read byte by byte, the 0x5C would end the name before the
            # extension's dot: a.表_HardLink1.
            ("as the extension", ["a." + HYOU], [], "q a." + HYOU,
             here + "\\a." + HYOU, here + "\\a_HardLink1." + HYOU),
            ("as a directory in a relative name", [SO, SO + ".txt"], [],
             "q " + SO + "\\" + SO + ".txt",
             here + "\\" + SO + "\\" + SO + ".txt", here + "\\" + SO + "\\" + SO + "_HardLink1.txt"),
            # Read byte by byte, the directory would seem to end in a
            # backslash already: Z:\...\表a.txt.
            ("as the current directory", [HYOU, "a.txt"], [HYOU], "q a.txt",
             here + "\\" + HYOU + "\\a.txt", here + "\\" + HYOU + "\\a_HardLink1.txt"),
        ]
        for what, file_parts, cwd_parts, line, org, new in rows:
            with self.subTest(what):
                self.make_file(*file_parts)
                cwd = self.path(*cwd_parts)
                run = self.launch(line.encode(CP932), cwd=cwd)
                self.assertEqual(run.stdout, block(org.encode(CP932), new.encode(CP932))
                                 + b"create... ok.\r\n")
                self.assertEqual(run.code, 0)
                new_unix = new[len(here) + 1:].replace("\\", "/")
                self.assertEqual(self.inode(new_unix), self.inode(*file_parts))
                os.unlink(self.path(new_unix))

    def test_intake_never_cuts_a_double_byte_character(self):
        line = ('q "C:' + HYOU + '" C:' + SO + '"' + HYOU + '"').encode(CP932)
        run = self.launch(line)
        self.assertEqual(run.stdout, block(("C:" + HYOU).encode(CP932),
                                           ("C:" + SO + HYOU).encode(CP932)) + NOT_FOUND)
        self.assertEqual(run.code, 2)


class DefaultFailureHandlerTest(WineCase):
    """Run-time failures outside the creation stage, and faults inside it."""

    def stack_overflow_dispatched(self):
        return not on_wine() or dispatches_stack_overflow(machine(OPTIONS.probe))

    def test_the_filter_lets_the_report_run_or_declines(self):
        names = block(b"C:a", b"C:b")
        rows = [
            # what, fault, no stdout, debugged, stdout, stderr, code
            ("no standard output", None, True, False,
             b"", b"quorvel: I/O error 105\r\n", 1),
            ("access violation", "access@check", False, False,
             names, b"quorvel: access violation (exception C0000005)\r\n", 1),
            ("division by zero", "divide@check", False, False,
             names, b"quorvel: division by zero (exception C0000094)\r\n", 1),
            ("illegal instruction", "illegal@check", False, False,
             names, b"quorvel: illegal instruction (exception C000001D)\r\n", 1),
            ("stack overflow", "stack@check", False, False,
             names, b"quorvel: exception C00000FD\r\n", 1),
            # Not a fault: a software exception nobody handles is the
            # system's, which ends the process with its code.
            ("a software exception", "raise@check", False, False, b"", b"", 0xE0000001),
            # Declined: nothing is written out, and the exit code is the failure's.
            ("declined: access violation", "access@check", False, True, b"", b"", 0xC0000005),
            # An I/O failure is no crash: the filter is not asked, so a
            # debugger changes nothing.
            ("debugged: no standard output", None, True, True,
             b"", b"quorvel: I/O error 105\r\n", 1),
        ]
        for what, fault, no_stdout, debug, stdout, stderr, code in rows:
            with self.subTest(what):
                if fault == "stack@check" and not self.stack_overflow_dispatched():
                    continue
                run = self.launch(b"q C:a C:b", program=OPTIONS.probe, no_stdout=no_stdout,
                                  debug=debug, env={"QUORVEL_PROBE_FAULT": fault or ""})
                self.assertEqual(run.stdout, stdout)
                self.assertEqual(run.stderr, stderr)
                self.assertEqual(run.code, code)

    def test_the_filter_is_shown_the_fault_itself(self):
        """The system's filter, and so the crash report it starts (winedbg,
        Windows Error Reporting), is handed the fault's own record and
        context: the write to address 0 at the probe's faulting
        instruction, with the registers there; not a record the tool made
        up, nor the context of its handler. The probe's own filter, which
        the system's asks first, shows what it was handed."""
        run = self.launch(b"q C:a C:b", program=OPTIONS.probe,
                          env={"QUORVEL_PROBE_FAULT": "access@check",
                               "QUORVEL_PROBE_SHOW_FILTER": "1"})
        shown = re.match(rb"probe: shown C0000005 at ([0-9A-Fa-f]+) \(image at ([0-9A-Fa-f]+)\), "
                         rb"2 parameters 0*1 0+, context at ([0-9A-Fa-f]+)\r\n", run.stderr)
        self.assertIsNotNone(shown, run.stderr)
        address, image, pc = (int(group, 16) for group in shown.groups())
        assert_at_faulting_write(self, address, image)
        self.assertEqual(pc, address, f"the context is at {pc:#x}, the fault at {address:#x}")
        self.assertEqual(run.stderr[shown.end():],
                         b"quorvel: access violation (exception C0000005)\r\n")
        self.assertEqual(run.code, 1)

    def test_a_fault_inside_the_handler_is_left_to_the_system(self):
        """A fault inside the route's handler (HANDLER_FAULTS): the system
        ends the process with that second fault's code (under Wine after its
        announcement) and the tool reports nothing. On its own fiber the
        handler is out of the route's reach; on the faulting stack the
        route's frame is below it, and must not hand the fault back to the
        handler. A route that loops meets the run's time limit."""
        for what, fault in HANDLER_FAULTS:
            with self.subTest(what):
                run = self.launch(b"q C:a C:b", program=OPTIONS.probe, raw=True, timeout=60,
                                  env={"QUORVEL_PROBE_FAULT": fault})
                self.assertEqual((run.stdout, run.code), (b"", 0xC0000094), run.stderr)
                if on_wine():
                    self.assertRegex(run.stderr, rb"\Awine: Unhandled division by zero at address "
                                     rb"[0-9A-F]+ \(thread [0-9a-f]+\), starting debugger\.\.\.\n\Z")
                else:
                    self.assertEqual(run.stderr, b"")

    def test_an_exception_handled_below_leaves_the_run_alone(self):
        """IsBadReadPtr on an unmapped address: an access violation that the
        system function raises and handles itself, before the checks or
        inside the creation stage, with or without a debugger."""
        here = tool_name(self.dir).encode()
        for place in ("check", "link"):
            for debug in (False, True):
                with self.subTest(place=place, debug=debug):
                    self.make_file("a.txt")
                    run = self.launch(b"q a.txt", program=OPTIONS.probe, debug=debug,
                                      env={"QUORVEL_PROBE_FAULT": "handled@" + place})
                    self.assertEqual(run.stdout, block(here + b"\\a.txt", here + b"\\a_HardLink1.txt")
                                     + b"create... ok.\r\n")
                    self.assertEqual(run.stderr, b"")
                    self.assertEqual(run.code, 0)
                    self.assertEqual(self.inode("a_HardLink1.txt"), self.inode("a.txt"))
                    os.unlink(self.path("a_HardLink1.txt"))

    def test_a_fault_while_linking_ends_the_creation_stage(self):
        here = tool_name(self.dir).encode()
        self.make_file("a.txt")
        expected = block(here + b"\\a.txt", here + b"\\a_HardLink1.txt") + b"create... ng.\r\n"
        access = b"quorvel: access violation (exception C0000005); no link was made\r\n"
        rows = [
            ("access violation", "access@link", False, access),
            ("stack overflow", "stack@link", False,
             b"quorvel: exception C00000FD; no link was made\r\n"),
            ("access violation, debugged: the filter is not asked", "access@link", True, access),
        ]
        for what, fault, debug, error in rows:
            with self.subTest(what):
                if fault == "stack@link" and not self.stack_overflow_dispatched():
                    continue
                run = self.launch(b"q a.txt", program=OPTIONS.probe, debug=debug,
                                  env={"QUORVEL_PROBE_FAULT": fault})
                self.assertEqual(run.stdout, expected)
                self.assertEqual(run.stderr, error)
                self.assertEqual(run.code, 95)
                self.assertIsNone(self.inode("a_HardLink1.txt"))
                # Both streams in one file: the report's lines whole, then the error's.
                run = self.launch(b"q a.txt", program=OPTIONS.probe, debug=debug, merged=True,
                                  env={"QUORVEL_PROBE_FAULT": fault})
                self.assertEqual((run.stdout, run.code), (expected + error, 95))


class ReplacedNameTest(WineCase):
    """A character the code page lacks, in the command line (handed over as
    UTF-16) or the current directory, reads as "?": the run ends as for a
    name that is not there, and makes nothing. Best fit would read a
    look-alike, and link or make another file than the one typed."""

    environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}  # code page 1252
    ANSI = (b" holds a character that the ANSI code page cannot hold;"
            b' it reads as "?" (the UTF-8 edition takes every name)\r\n')
    LONE = b' holds a lone surrogate, which UTF-8 cannot hold; it reads as "?"\r\n'

    def make_tree(self, names):
        """Files with some content, and directories for names ending in /."""
        for name in names:
            if name.endswith("/"):
                os.makedirs(self.path(name), exist_ok=True)
            else:
                self.make_file(*name.split("/"))

    def empty_directory(self):
        shutil.rmtree(self.dir)
        os.mkdir(self.dir)

    def setUp(self):
        super().setUp()
        # The look-alikes are those of code page 1252 (Wine's, here, for
        # C.UTF-8).
        if not on_wine():
            import ctypes
            if ctypes.windll.kernel32.GetACP() != 1252:
                self.skipTest("written for code page 1252")

    def listing(self):
        return sorted(os.path.relpath(os.path.join(top, name), self.dir)
                      for top, dirs, files in os.walk(self.dir) for name in dirs + files)

    def test_the_name_is_never_a_look_alike(self):
        here = tool_name(self.dir).encode()
        refused = re.compile(rb"^quorvel: cannot create the link: .* \(error 123\)\r\n$")
        rows = [
            # what, files, working directory, line (UTF-16), tool, org, new, last line, code, note, second line
            ("alpha beside a.txt (best fit: a.txt)", ["a.txt"], [], "q \u03b1.txt", OPTIONS.tool,
             b"\\?.txt", b"\\?_HardLink1.txt", NOT_FOUND, 2, b"quorvel: the command line" + self.ANSI, None),
            ("beta as the new name (best fit: \u00df.txt)", ["x.txt"], [], "q x.txt \u03b2.txt",
             OPTIONS.tool, b"\\x.txt", b"\\?.txt", b"create... ng.\r\n", 99,
             b"quorvel: the command line" + self.ANSI, refused),
            ("a fullwidth backslash (best fit: into d)", ["x.txt", "d/"], [], "q x.txt d\uff3cy.txt",
             OPTIONS.tool, b"\\x.txt", b"\\d?y.txt", b"create... ng.\r\n", 99,
             b"quorvel: the command line" + self.ANSI, refused),
            ("fullwidth quotes (best fit: two names)", ["x.txt", "y.txt"], [],
             'q "x.txt\uff02 \uff02y.txt"', OPTIONS.tool, b"\\x.txt? ?y.txt",
             b"\\x.txt? ?y_HardLink1.txt", NOT_FOUND, 2, b"quorvel: the command line" + self.ANSI, None),
            ("the current directory (best fit: Odir)", ["Odir/a.txt", "\u03a9dir/a.txt"], ["\u03a9dir"],
             "q a.txt", OPTIONS.tool, b"\\?dir\\a.txt", b"\\?dir\\a_HardLink1.txt", NOT_FOUND, 2,
             b"quorvel: the current directory" + self.ANSI, None),
            ("a lone surrogate, default edition", ["a.txt"], [], "q a\ud800.txt", OPTIONS.tool,
             b"\\a?.txt", b"\\a?_HardLink1.txt", NOT_FOUND, 2, b"quorvel: the command line" + self.ANSI,
             None),
            # U+FFFD, what a converter gives, would be a name of its own.
            ("a lone surrogate, UTF-8 edition", ["a.txt", "a\ufffd.txt"], [], "q a\ud800.txt",
             OPTIONS.utf8_tool, b"\\a?.txt", b"\\a?_HardLink1.txt", NOT_FOUND, 2,
             b"quorvel: the command line" + self.LONE, None),
        ]
        for (what, files, cwd_parts, line, tool, org, new, last, code, note, second) in rows:
            with self.subTest(what):
                self.make_tree(files)
                before = self.listing()
                cwd = self.path(*cwd_parts)
                run = self.launch(line.encode("utf-16-le", "surrogatepass"), program=tool,
                                  cwd=cwd, utf16=True)
                self.assertEqual(run.stdout, block(here + org, here + new) + last)
                self.assertTrue(run.stderr.startswith(note), run.stderr)
                rest = run.stderr[len(note):]
                if second is None:
                    self.assertEqual(rest, b"")
                else:
                    self.assertRegex(rest, second)
                self.assertEqual(run.code, code)
                self.assertEqual(self.listing(), before)
                self.empty_directory()

    def test_names_the_code_page_holds_link_as_typed(self):
        """The default edition with a name of code page 1252, and the UTF-8
        edition with every name above: the file typed, and nothing told."""
        here = tool_name(self.dir)
        rows = [
            # what, tool, files, working directory, line, org, new (under here), file linked
            ("code page 1252", OPTIONS.tool, ["caf\u00e9.txt"], [], "q caf\u00e9.txt",
             "caf\u00e9.txt", "caf\u00e9_HardLink1.txt", "caf\u00e9.txt"),
            ("UTF-8: alpha beside a.txt", OPTIONS.utf8_tool, ["a.txt", "\u03b1.txt"], [],
             "q \u03b1.txt", "\u03b1.txt", "\u03b1_HardLink1.txt", "\u03b1.txt"),
            ("UTF-8: beta as the new name", OPTIONS.utf8_tool, ["x.txt"], [], "q x.txt \u03b2.txt",
             "x.txt", "\u03b2.txt", "x.txt"),
            ("UTF-8: a fullwidth backslash", OPTIONS.utf8_tool, ["x.txt", "d/"], [],
             "q x.txt d\uff3cy.txt", "x.txt", "d\uff3cy.txt", "x.txt"),
            ("UTF-8: fullwidth quotes", OPTIONS.utf8_tool, ["x.txt\uff02 \uff02y.txt"], [],
             'q "x.txt\uff02 \uff02y.txt"', "x.txt\uff02 \uff02y.txt",
             "x.txt\uff02 \uff02y_HardLink1.txt", "x.txt\uff02 \uff02y.txt"),
            ("UTF-8: the current directory", OPTIONS.utf8_tool, ["Odir/a.txt", "\u03a9dir/a.txt"],
             ["\u03a9dir"], "q a.txt", "\u03a9dir\\a.txt", "\u03a9dir\\a_HardLink1.txt",
             "\u03a9dir/a.txt"),
            ("UTF-8: trail byte 0x5C in code page 932", OPTIONS.utf8_tool, [HYOU + ".txt"], [],
             "q " + HYOU + ".txt", HYOU + ".txt", HYOU + "_HardLink1.txt", HYOU + ".txt"),
        ]
        for what, tool, files, cwd_parts, line, org, new, linked in rows:
            with self.subTest(what):
                self.make_tree(files)
                code_page = "utf-8" if tool == OPTIONS.utf8_tool else "cp1252"
                run = self.launch(line.encode("utf-16-le"), program=tool,
                                  cwd=self.path(*cwd_parts), utf16=True)
                self.assertEqual(run.stdout, block((here + "\\" + org).encode(code_page),
                                                   (here + "\\" + new).encode(code_page))
                                 + b"create... ok.\r\n")
                self.assertEqual(run.stderr, b"")
                self.assertEqual(run.code, 0)
                self.assertEqual(self.inode(new.replace("\\", "/")), self.inode(linked))
                self.empty_directory()


@wine_only
class StockPrefixTest(WineCase):
    """A prefix as Wine makes it: its AeDebug setting starts winedbg for a
    crash. No display, so that winedbg runs without its dialog."""

    prefix_option = "stock_prefix"

    def env(self, extra=None):
        env = super().env(extra)
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        return env

    def test_an_io_failure_is_no_crash_on_either_prefix(self):
        self.make_file("a.txt")
        for prefix in ("stock_prefix", "prefix"):
            for tool in (OPTIONS.tool, OPTIONS.utf8_tool):
                with self.subTest(prefix=prefix, tool=tool):
                    env = self.env({"QUORVEL_WINEPREFIX": getattr(OPTIONS, prefix)})
                    # As a user runs it: `wine quorvel.exe a.txt > /dev/full`.
                    _, stderr, code = self.run_captured([OPTIONS.wine_run, tool, "a.txt"],
                                                        cwd=self.dir, env=env,
                                                        stdout_path="/dev/full", raw=True)
                    self.assertEqual(stderr, b"quorvel: I/O error 112\r\n")
                    self.assertEqual(code, 1)
                    # No standard output at all, through the launcher.
                    run = self.launch(b"q a.txt", program=tool, no_stdout=True, raw=True,
                                      env={"QUORVEL_WINEPREFIX": getattr(OPTIONS, prefix)})
                    self.assertEqual((run.stdout, run.stderr, run.code),
                                     (b"", b"quorvel: I/O error 105\r\n", 1))
                    self.assertIsNone(self.inode("a_HardLink1.txt"))

    def test_a_fault_is_still_the_filters(self):
        """The filter starts winedbg, which ends the process with the
        fault's code; the tool writes nothing of its own (winedbg's crash
        report goes to the standard output it inherits). What the filter
        announces is the fault itself: a write to address 0 (written with
        the processor's width) at the probe's faulting instruction, which
        the probe's map places (under Wine the probe is where it prefers to
        be)."""
        run = self.launch(b"q C:a C:b", program=OPTIONS.probe, raw=True,
                          env={"QUORVEL_PROBE_FAULT": "access@check"})
        zero = b"0" * (16 if machine(OPTIONS.probe) == "x86_64" else 8)
        announced = re.match(rb"wine: Unhandled page fault on write access to " + zero +
                             rb" at address ([0-9A-F]+) \(thread [0-9a-f]+\), starting debugger\.\.\.\n",
                             run.stderr)
        self.assertIsNotNone(announced, run.stderr)
        assert_at_faulting_write(self, int(announced.group(1), 16))
        self.assertNotIn(b"quorvel:", run.stderr)
        self.assertNotIn(b"org: ", run.stdout)
        self.assertEqual(run.code, 0xC0000005)

    def test_a_fault_inside_the_handler_gets_the_crash_report(self):
        """A fault inside the route's handler (HANDLER_FAULTS) is the
        system's: winedbg reports it on the standard output it inherits,
        and the process ends with its code. Had the route taken it back,
        the tool would end the process itself after asking the filter,
        and winedbg would find nothing to report."""
        bits = b"64" if machine(OPTIONS.probe) == "x86_64" else b"32"
        for what, fault in HANDLER_FAULTS:
            with self.subTest(what):
                run = self.launch(b"q C:a C:b", program=OPTIONS.probe, timeout=60,
                                  env={"QUORVEL_PROBE_FAULT": fault})
                report = b"Unhandled exception: divide by zero in " + bits + b"-bit code ("
                self.assertTrue(run.stdout.startswith(report), run.stdout[:300])
                self.assertEqual((run.stderr, run.code), (b"", 0xC0000094))


class SystemFolderTest(WineCase):
    """On 64-bit Windows, a 32-bit program's System32 is SysWOW64 (WOW64's
    file-system redirection): the tool must test and link the file it
    names all the same, in every edition. System32 and SysWOW64 here hold
    different files of one name; Sysnative, the alias for the real
    System32, still works in a 32-bit edition and names nothing in a 64-bit
    one; drivers\\etc, which WOW64 never redirects, is as it was."""

    def setUp(self):
        super().setUp()
        if on_wine():
            windows = os.path.join(getattr(OPTIONS, self.prefix_option), "drive_c", "windows")
        else:
            windows = os.environ["SystemRoot"]
        self.system32 = os.path.join(windows, "system32")
        self.syswow64 = os.path.join(windows, "syswow64")
        if OPTIONS.prefix_arch == "win32":
            self.skipTest("32-bit Windows: no SysWOW64")
        self.name = os.path.basename(self.dir) + ".txt"
        self.etc = os.path.join(self.system32, "drivers", "etc")
        # The links go to a folder of the same drive.
        self.out = os.path.join(windows, "temp", os.path.basename(self.dir))
        os.makedirs(self.out)
        self.addCleanup(shutil.rmtree, self.out, True)
        for folder in (self.system32, self.syswow64, self.etc):
            self.put(os.path.join(folder, self.name), os.path.basename(folder).encode())

    def put(self, path, content):
        with open(path, "wb") as f:
            f.write(content)
        self.addCleanup(lambda: os.path.exists(path) and os.unlink(path))

    def content(self, path):
        try:
            with open(path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def run_tool(self, tool, args, cwd=None):
        command = ([OPTIONS.wine_run] if on_wine() else []) + [tool] + args
        stdout, _, code = self.run_captured(command, cwd=cwd or self.dir, env=self.env())
        return stdout, code

    def test_each_edition_links_the_file_it_names(self):
        windows = "C:\\windows\\"
        out = "C:\\windows\\temp\\" + os.path.basename(self.out) + "\\"
        stem = self.name[:-len(".txt")]
        for tool in (OPTIONS.tool, OPTIONS.utf8_tool):
            wow64 = machine(tool) == "i686"
            rows = [
                # what, arguments, current directory, new link, its content (None: not made), status
                ("System32, given whole", [windows + "system32\\" + self.name, out + "a.txt"], None,
                 os.path.join(self.out, "a.txt"), b"system32", 0),
                ("System32, relative to it", [self.name, out + "b.txt"], self.system32,
                 os.path.join(self.out, "b.txt"), b"system32", 0),
                ("System32, the link named after it", [windows + "system32\\" + self.name], None,
                 os.path.join(self.system32, stem + "_HardLink1.txt"), b"system32", 0),
                ("SysWOW64", [windows + "syswow64\\" + self.name, out + "c.txt"], None,
                 os.path.join(self.out, "c.txt"), b"syswow64", 0),
                ("Sysnative", [windows + "sysnative\\" + self.name, out + "d.txt"], None,
                 os.path.join(self.out, "d.txt"), b"system32" if wow64 else None, 0 if wow64 else 2),
                ("Sysnative to System32",
                 [windows + "sysnative\\" + self.name, windows + "system32\\" + stem + "_e.txt"],
                 None, os.path.join(self.system32, stem + "_e.txt"),
                 b"system32" if wow64 else None, 0 if wow64 else 2),
                ("drivers\\etc", [windows + "system32\\drivers\\etc\\" + self.name, out + "f.txt"],
                 None, os.path.join(self.out, "f.txt"), b"etc", 0),
            ]
            for what, args, cwd, link, content, code in rows:
                with self.subTest(tool=os.path.relpath(tool, os.path.dirname(OPTIONS.tool)),
                                  what=what):
                    if os.path.exists(link):  # the other edition's
                        os.unlink(link)
                    self.addCleanup(lambda p=link: os.path.exists(p) and os.unlink(p))
                    stdout, status = self.run_tool(tool, args, cwd)
                    self.assertEqual(status, code, stdout)
                    self.assertEqual(self.content(link), content)
                    # Nothing was made on the other side.
                    other = link.replace(self.system32, self.syswow64)
                    if other != link:
                        self.assertIsNone(self.content(other))


# What Wine's conhost adds around what it draws: hiding and showing the
# cursor, clearing the rest of a line, and moving right over spaces at a
# line's end. The text on screen is what is left, with the moves as spaces.
# An LF shown alone is drawn as CR LF, so a CR and an LF shown apart come
# out CR CR LF, the same screen as CR LF: a run of CRs is one.
CONSOLE_DRAWING = re.compile(rb"\x1b\[\?25[lh]|\x1b\[K|\x1b\[(\d*)C")


def screen_text(output):
    drawn = CONSOLE_DRAWING.sub(lambda m: b" " * int(m.group(1) or 1) if m.group(1) is not None
                                else b"", output)
    return re.sub(rb"\r+", b"\r", drawn)


@wine_only
class ConsoleTest(WineCase):
    """Standard output or error a console: Wine gives a program under a
    pseudo-terminal a real one (GetConsoleMode succeeds), and its conhost
    writes what WriteConsoleW was handed to the terminal in UTF-8."""

    environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}

    def on_console(self, tool, args, env=None, stdout_to=None):
        """Runs `tool` under `script`, its standard error (and standard
        output, unless `stdout_to` names a file) on the terminal; answers
        the screen's text and the exit status. The terminal is told not to
        turn LF into CR LF, and is wide enough not to wrap a line, so the
        line ends are the tool's."""
        command = " ".join(shlex.quote(word) for word in [OPTIONS.wine_run, tool] + args)
        if stdout_to:
            command += " >" + shlex.quote(stdout_to)
        env = self.env(dict(env or {}, SHELL="/bin/sh"))
        process = subprocess.run(["script", "-qec", "stty -onlcr cols 1000; exec " + command, "/dev/null"],
                                 cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=120)
        return screen_text(process.stdout), process.returncode

    def test_the_report_is_shown_as_typed(self):
        here = tool_name(self.dir)
        long_here = here + "\\"
        # "org: " and the directory, then a name whose Ω (2 bytes) or 表 (2
        # bytes in code page 932) the 128-byte buffer's end cuts in two.
        def cut_name(letter, size_of, extension):
            before = len(("org: " + long_here).encode()) if size_of is None else \
                len(("org: " + long_here).encode(size_of))
            pad = "a" * (127 - before)
            return pad + letter * 20 + extension
        # A name that makes the org line 127 bytes: its CR is the buffer's
        # last byte, and its LF is shown alone, a console write of one.
        cr_last = "a" * (127 - len(("org: " + long_here).encode()) - len(".txt"))
        rows = [
            # what, tool, environment, file, shown org, shown new
            ("default edition, code page 1252", OPTIONS.tool, {}, "café.txt", "café_HardLink1.txt"),
            ("UTF-8 edition, Ω across the buffer's end", OPTIONS.utf8_tool, {},
             cut_name("Ω", None, ".txt"), cut_name("Ω", None, "_HardLink1.txt")),
            ("default edition, code page 932, 表 across the buffer's end", OPTIONS.tool, JAPANESE,
             cut_name(HYOU, CP932, ".txt"), cut_name(HYOU, CP932, "_HardLink1.txt")),
            ("default edition, the org line's LF shown alone", OPTIONS.tool, {},
             cr_last + ".txt", cr_last + "_HardLink1.txt"),
        ]
        for what, tool, env, name, new in rows:
            with self.subTest(what):
                self.make_file(name)
                shown, code = self.on_console(tool, [name], env=env)
                expected = block((here + "\\" + name).encode(), (here + "\\" + new).encode())
                self.assertEqual(shown, expected + b"create... ok.\r\n")
                self.assertEqual(code, 0)
                self.assertEqual(self.inode(new), self.inode(name))

    def test_the_failure_report_is_shown_as_typed(self):
        """A refused link's reason, which Wine gives in Japanese under code
        page 932, on a console switched to UTF-8 (chcp 65001, by cmd): the
        code page 932 bytes written as they are would be garbled there.
        Standard output, a file, keeps its bytes."""
        self.make_file("a.txt")
        os.mkdir(self.path("d"))
        out = self.path("out.txt")
        line = f"chcp 65001 >nul & {tool_name(OPTIONS.tool)} a.txt d >{tool_name(out)}"
        shown, code = self.on_console("cmd", ["/c", line], env=JAPANESE)
        self.assertRegex(shown.decode(errors="replace"),
                         r"^quorvel: cannot create the link: \S*存在\S* \(error 183\)\r\n$")
        self.assertEqual(code, 99)
        here = tool_name(self.dir)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), block((here + "\\a.txt").encode(), (here + "\\d").encode())
                             + b"create... ng.\r\n")


class Utf8EditionTest(WineCase):
    """The UTF-8 edition: the ANSI calls take UTF-8, so every name is one.
    Wine reads the Unix names, the current directory's among them, in the
    locale's character set."""

    environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}

    def launch_utf8(self, line, cwd=None):
        return self.launch(line.encode(), program=OPTIONS.utf8_tool, cwd=cwd, utf8=True)

    def test_names_outside_every_ansi_code_page(self):
        here = tool_name(self.dir)
        rows = [
            # what, files to make, working directory, line, org, new
            ("Greek, the default name", ["Ελληνικά.txt"], [], "q Ελληνικά.txt",
             here + "\\Ελληνικά.txt", here + "\\Ελληνικά_HardLink1.txt"),
            ("CJK and a 4-byte character, a given name", ["日本語😀.txt"], [],
             "q 日本語😀.txt ссылка.txt", here + "\\日本語😀.txt", here + "\\ссылка.txt"),
            ("a 4-byte extension", ["a.😀"], [], "q a.😀",
             here + "\\a.😀", here + "\\a_HardLink1.😀"),
            ("a directory in the name", ["目录", "文件.md"], [], "q 目录\\文件.md",
             here + "\\目录\\文件.md", here + "\\目录\\文件_HardLink1.md"),
            ("the current directory", ["Ζ", "ä.txt"], ["Ζ"], "q ä.txt",
             here + "\\Ζ\\ä.txt", here + "\\Ζ\\ä_HardLink1.txt"),
            # The raw line: a quoted program name and a quoted name with a space.
            ("a quoted name on a raw line", ["空 白", "😀.txt"], [], '"😀 q" "空 白\\😀.txt" ""',
             here + "\\空 白\\😀.txt", here + "\\空 白\\😀_HardLink1.txt"),
        ]
        for what, file_parts, cwd_parts, line, org, new in rows:
            with self.subTest(what):
                self.make_file(*file_parts)
                run = self.launch_utf8(line, cwd=self.path(*cwd_parts))
                self.assertEqual(run.stdout, block(org.encode(), new.encode()) + b"create... ok.\r\n")
                self.assertEqual(run.stderr, b"")
                self.assertEqual(run.code, 0)
                new_unix = new[len(here) + 1:].replace("\\", "/")
                self.assertEqual(self.inode(new_unix), self.inode(*file_parts))
                os.unlink(self.path(new_unix))

    def test_the_full_name_limit_counts_utf8_bytes(self):
        """259 bytes are a name, 260 are none; each Greek letter is 2 bytes,
        each 😀 4, so the name is far fewer characters."""
        here = tool_name(self.dir)

        def name_of(size):
            fill = size - len((here + "\\.txt").encode()) - 4
            name = "😀" + "Ω" * (fill // 2) + "a" * (fill % 2) + ".txt"
            self.assertEqual(len((here + "\\" + name).encode()), size)
            return name

        name259, name260 = name_of(259), name_of(260)
        for name in (name259, name260):
            self.make_file(name)
        run = self.launch_utf8("q " + name259 + " b.txt")
        self.assertEqual(run.stdout, block((here + "\\" + name259).encode(),
                                           (here + "\\b.txt").encode()) + b"create... ok.\r\n")
        self.assertEqual(run.code, 0)
        self.assertEqual(self.inode("b.txt"), self.inode(name259))
        # Past the limit OrgLink is empty, and so is the default name's directory.
        run = self.launch_utf8("q " + name260)
        self.assertEqual(run.stdout, block(b"", b"\\_HardLink1") + NOT_FOUND)
        self.assertEqual(run.code, 2)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--platform", choices=("wine", "windows"), default="wine")
    for name in ("tool", "utf8-tool", "probe", "launch"):
        parser.add_argument("--" + name, required=True)
    # Wine's: the program that runs one under it, and the two prefixes.
    for name in ("wine-run", "prefix", "stock-prefix"):
        parser.add_argument("--" + name)
    # The architecture of the Windows the programs run on: under Wine the
    # prefixes' (a win64 one runs a 32-bit program through WOW64), on
    # Windows the system's unless given.
    parser.add_argument("--prefix-arch", choices=("win32", "win64"))
    OPTIONS, rest = parser.parse_known_args()
    # Every case starts the launcher, and the launcher the program, in a
    # fresh directory of its own, where a relative name would be completed
    # from (CreateProcess takes a partial name from the current directory):
    # a name given relative to the caller's directory (the Windows
    # workflow's windows\ARCH\...) is made whole here.
    for name in ("tool", "utf8_tool", "probe", "launch", "wine_run", "prefix", "stock_prefix"):
        if getattr(OPTIONS, name):
            setattr(OPTIONS, name, os.path.abspath(getattr(OPTIONS, name)))
    if on_wine():
        if not (OPTIONS.wine_run and OPTIONS.prefix and OPTIONS.stock_prefix
                and OPTIONS.prefix_arch):
            sys.exit("under Wine: --wine-run, --prefix, --stock-prefix and --prefix-arch")
        locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
        if "ja_jp.utf8" not in locales:
            sys.exit("the ja_JP.UTF-8 locale is missing (locale-gen)")
    elif OPTIONS.prefix_arch is None:
        OPTIONS.prefix_arch = "win64" if platform.machine().endswith("64") else "win32"
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
