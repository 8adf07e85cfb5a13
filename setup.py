"""Build of the Python package: setuptools metadata from pyproject.toml, the extension module
blockseg._core from the project's CMake (the version comes from the public header, as CMake's does).

BLOCKSEG_PREBUILT_CORE=PATH packages an extension module built already (the packaging test uses
the one of the build tree); CMAKE_ARGS adds options to the CMake configuration and
BLOCKSEG_BUILD_JOBS sets the parallel build jobs (default: the processor count).
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version() -> str:
    header = "src/api/layout_api.h"
    text = (ROOT / header).read_text()
    parts = []
    for part in ("MAJOR", "MINOR", "PATCH"):
        match = re.search(rf"^#define BLOCKSEG_VERSION_{part} +([0-9]+)", text, re.MULTILINE)
        if not match:
            raise RuntimeError(f"{header}: no BLOCKSEG_VERSION_{part}")
        parts.append(match.group(1))
    return ".".join(parts)


class CMakeExtension(Extension):
    def __init__(self, name: str):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Builds blockseg._core with CMake (target _core) and puts it where setuptools expects it."""

    def build_extension(self, ext: Extension) -> None:
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        target.parent.mkdir(parents=True, exist_ok=True)
        prebuilt = os.environ.get("BLOCKSEG_PREBUILT_CORE")
        if prebuilt:
            shutil.copyfile(prebuilt, target)
            return
        build_dir = Path(self.build_temp).resolve() / "cmake"
        args = ["-DCMAKE_BUILD_TYPE=Release", "-DBLOCKSEG_BUILD_PYTHON=ON", "-DBLOCKSEG_BUILD_TESTS=OFF",
                f"-DPython_EXECUTABLE={sys.executable}"]
        try:
            import pybind11
            args.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # CMake looks for an installed pybind11
        args += os.environ.get("CMAKE_ARGS", "").split()
        jobs = os.environ.get("BLOCKSEG_BUILD_JOBS", str(os.cpu_count() or 1))
        subprocess.check_call(["cmake", "-S", str(ROOT), "-B", str(build_dir), *args])
        subprocess.check_call(["cmake", "--build", str(build_dir), "--target", "_core", "-j", jobs])
        built = sorted((build_dir / "python" / "blockseg").glob("_core*.so"))
        if not built:
            raise RuntimeError(f"CMake built no _core module in {build_dir}")
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    packages=["blockseg"],
    package_dir={"blockseg": "python/blockseg"},
    package_data={"blockseg": ["py.typed"]},
    ext_modules=[CMakeExtension("blockseg._core")],
    cmdclass={"build_ext": CMakeBuild},
    # The CMake build folders of the source tree are called build*: setuptools keeps out of them.
    options={"build": {"build_base": "build-wheel"}},
    zip_safe=False,
)
