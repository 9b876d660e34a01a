#!/usr/bin/env python3
"""The route of operating-system exceptions is where the system looks for
it, read off the executable itself (a run under Wine cannot show this:
Wine's x86-64 dispatcher also calls the handlers of the thread's chain,
which x64 Windows never reads):

    exception_tables_test.py EXE MAP ARCH      (ARCH: i686 or x86_64)

- x86_64: the function tables (.pdata) have an entry for the route's frame,
  quorvel_CallGuarded, whose unwind information (.xdata) names
  quorvel_OnGuardedFault as the handler asked while an exception is
  dispatched, and not while one unwinds. MAP is the linker's map of EXE,
  which gives both addresses.
- i686: the route is a record in the thread's chain, whose handler Windows
  calls only from an image that neither says it has no handlers
  (IMAGE_DLLCHARACTERISTICS_NO_SEH) nor lists its handlers in a SafeSEH
  table that leaves this one out; the linker sets neither, and must not
  start to.
"""
import re
import struct
import sys
import unittest

import pefile

EXE = MAP = ARCH = None

UNW_FLAG_EHANDLER = 0x1
UNW_FLAG_UHANDLER = 0x2
IMAGE_DLLCHARACTERISTICS_NO_SEH = 0x0400
FRAME = "quorvel_CallGuarded"
HANDLER = "quorvel_OnGuardedFault"


def map_addresses(path, names):
    """The address the map gives each of `names`."""
    found = {}
    with open(path) as f:
        for line in f:
            match = re.match(r"^\s+0x([0-9a-f]+)\s+(\S+)\s*$", line)
            if match and match.group(2) in names:
                found[match.group(2)] = int(match.group(1), 16)
    return found


def unwind_handler(pe, unwind_rva):
    """The flags of an UNWIND_INFO and the handler it names (or None)."""
    header = pe.get_data(unwind_rva, 4)
    flags = header[0] >> 3
    codes = header[2]
    if not flags & (UNW_FLAG_EHANDLER | UNW_FLAG_UHANDLER):
        return flags, None
    # The unwind codes are two bytes each, their count rounded up to even.
    offset = 4 + 2 * (codes + (codes & 1))
    (handler,) = struct.unpack("<I", pe.get_data(unwind_rva + offset, 4))
    return flags, handler


class ExceptionTablesTest(unittest.TestCase):
    def setUp(self):
        self.pe = pefile.PE(EXE)

    def test_the_route_is_where_the_system_looks(self):
        if ARCH == "x86_64":
            self.assert_function_table_names_the_handler()
        elif ARCH == "i686":
            self.assert_frame_handlers_are_allowed()
        else:
            self.fail(f"no exception route known for {ARCH}")

    def assert_function_table_names_the_handler(self):
        addresses = map_addresses(MAP, {FRAME, HANDLER})
        self.assertEqual(set(addresses), {FRAME, HANDLER}, f"{MAP} lacks a symbol")
        base = self.pe.OPTIONAL_HEADER.ImageBase
        frame, handler = addresses[FRAME] - base, addresses[HANDLER] - base
        entries = [e for e in getattr(self.pe, "DIRECTORY_ENTRY_EXCEPTION", [])
                   if e.struct.BeginAddress == frame]
        self.assertEqual(len(entries), 1, f"no function-table entry at {FRAME} ({frame:#x})")
        flags, named = unwind_handler(self.pe, entries[0].struct.UnwindData)
        self.assertTrue(flags & UNW_FLAG_EHANDLER, f"{FRAME}'s unwind information has no handler")
        # The route has nothing to do while a C++ exception or a longjmp
        # unwinds through it.
        self.assertFalse(flags & UNW_FLAG_UHANDLER,
                         f"{FRAME}'s handler is also asked while an exception unwinds")
        self.assertEqual(named, handler, f"{FRAME}'s handler is not {HANDLER}")

    def assert_frame_handlers_are_allowed(self):
        characteristics = self.pe.OPTIONAL_HEADER.DllCharacteristics
        self.assertFalse(characteristics & IMAGE_DLLCHARACTERISTICS_NO_SEH,
                         "the image says it has no exception handlers")
        load_config = getattr(self.pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
        if load_config is not None:
            self.assertEqual(getattr(load_config.struct, "SEHandlerTable", 0), 0,
                             "a SafeSEH table, which does not list the route's handler")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    EXE, MAP, ARCH = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1])
