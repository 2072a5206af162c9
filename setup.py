"""Builds the Python package's extension through the project's CMake build: the extension
target alone, in the build directory of setuptools, linked with the static library, so that
the wheel depends on no installed libclearsky. The package version is the CMake project
version."""

import os
import re
import shlex
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))
# The CMake target of the extension, and where the build puts it (relative to the build dir).
EXTENSION_TARGET = "clearsky_python"
EXTENSION_DIR = os.path.join("python", "clearsky")


def cmake_project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*clearsky\s+VERSION\s+([0-9][0-9.]*)", f.read())
    if not found:
        raise RuntimeError("no project(clearsky VERSION ...) in CMakeLists.txt")
    return found.group(1)


def parallel_jobs():
    # CMake's own variable when set, else one job per core this process may use.
    return os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))


class CMakeBuild(build_ext):
    """Configures the project once per build directory and builds the extension target; the
    extension is copied to where setuptools packs it. CMAKE_ARGS adds configure options."""

    def build_extension(self, ext):
        build_dir = os.path.join(os.path.abspath(self.build_temp), "cmake")
        configure = [
            "cmake", "-S", ROOT, "-B", build_dir,
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBUILD_TESTING=OFF",
            "-DBUILD_SHARED_LIBS=OFF",
            "-DCLEARSKY_PYTHON=ON",
            "-DPython3_EXECUTABLE=" + sys.executable,
            *shlex.split(os.environ.get("CMAKE_ARGS", "")),
        ]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", build_dir, "--target", EXTENSION_TARGET,
                        "--parallel", parallel_jobs()], check=True)
        name = ext.name.rsplit(".", 1)[-1] + sysconfig.get_config_var("EXT_SUFFIX")
        built = os.path.join(build_dir, EXTENSION_DIR, name)
        if not os.path.isfile(built):
            raise RuntimeError("the CMake build made no " + built)
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built, target)


# Everything setuptools writes lies below build/, beside the CMake build of `make`.
BUILD_BASE = os.path.join("build", "python-package")
os.makedirs(os.path.join(ROOT, BUILD_BASE), exist_ok=True)

setup(
    version=cmake_project_version(),
    package_dir={"": "python"},
    packages=["clearsky"],
    license_files=["LICENSE"],
    ext_modules=[Extension("clearsky._clearsky", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
)
