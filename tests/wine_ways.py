"""What the Python suites know of Wine's ways, in one place (the C++ suites'
is tests/tool_runner.h, the shell's tests/wine-ways.sh, CMake's
tests/win32/wine.cmake; the prefix and its server are
tests/win32/wine-prefix.sh's).

    windows_name("/tmp/x/y")  => "Z:\\tmp\\x\\y"
    without_announcement(b"wine: Unhandled page fault ..., starting debugger...\\nquorvel: ...")
                              => b"quorvel: ..."
"""
import re

# Wine shows the Unix root as drive Z:.
def windows_name(path):
    return "Z:" + path.replace("/", "\\")


# Wine's UnhandledExceptionFilter announces, on the Unix standard error, the
# debugger it tries to start ("wine: Unhandled page fault on ...", "wine:
# Unhandled exception 0x... in thread ..., starting debugger..."); Windows
# writes nothing there.
ANNOUNCEMENT = re.compile(rb"^wine: Unhandled [^\n]*\n", re.M)


def without_announcement(stderr):
    return ANNOUNCEMENT.sub(b"", stderr)


# Wine 8.0 cannot dispatch a stack overflow of an x86-64 program: the
# exception's frame does not fit above the stack's last page, and Wine ends
# the thread there ("stack overflow on last page, unrecoverable") before
# any handler runs. x64 Windows dispatches it on the stack that
# SetThreadStackGuarantee keeps for it; i686 programs fit under Wine too.
def dispatches_stack_overflow(machine):
    return machine != "x86_64"
