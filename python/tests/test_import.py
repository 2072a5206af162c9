"""The package imports beside other modules: the extension holds no thread-local storage, so a
module that took the loader's static TLS reserve before it leaves it importable."""

import os
import struct
import subprocess
import sys

import clearsky
from clearsky import _clearsky

PT_TLS = 7


def program_header_types(path):
    """The segment types of a 64-bit little-endian ELF file."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"\x7fELF" and data[4] == 2 and data[5] == 1, path
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    return [struct.unpack_from("<I", data, phoff + k * phentsize)[0] for k in range(phnum)]


def test_extension_has_no_thread_local_storage():
    assert PT_TLS not in program_header_types(_clearsky.__file__)


def test_imports_after_a_module_with_initial_exec_tls():
    # A fresh interpreter: the block is loaded first, then the package evaluates the worked
    # record.
    block = os.environ["CLEARSKY_TLS_BLOCK"]
    code = f"""
import ctypes
ctypes.CDLL({block!r}).touch_tls_block(1023)
import clearsky
r = clearsky.irradiance(apparent_zenith=30, beta=0.1, ozone=0.3, precipitable_water=1.5,
                        pressure=1013.25, albedo=0.2)
print("%f" % r["ghi"])
"""
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == "888.117798"
