"""The wheel: built from a source distribution of a copy of the source tree with setuptools
(offline, no build isolation), installed into a fresh virtual environment and used from outside
the source tree.

The wheel takes the extension module of the build tree (BLOCKSEG_PREBUILT_CORE) so that the test
takes seconds; BLOCKSEG_WHEEL_FROM_SOURCE=1 makes setuptools run the project's CMake instead."""

import json
import os
import shutil
import subprocess
import sys
import tarfile
from pathlib import Path

import pytest

import blockseg
from conftest import SAMPLE, SOURCE_DIR

# What the wheel needs of the source tree.
SOURCE_PARTS = ["CMakeLists.txt", "pyproject.toml", "setup.py", "MANIFEST.in", "README.md", "cmake", "src", "tools",
                "python"]
# Files a source distribution cannot do without: CMake's entry points and the module's sources.
SDIST_NEEDS = ["CMakeLists.txt", "src/CMakeLists.txt", "src/api/layout_api.h", "tools/blockseg/CMakeLists.txt",
               "python/CMakeLists.txt", "python/src/module.cpp", "python/blockseg/__init__.py"]

SMOKE = """
import json, sys
import blockseg
assert "site-packages" in blockseg.__file__, blockseg.__file__
import importlib.resources
assert importlib.resources.files("blockseg").joinpath("py.typed").is_file()
[page] = blockseg.segment_file(sys.argv[1])
print(json.dumps({"version": blockseg.__version__, "blocks": [list(b.source) for b in page.blocks]}))
"""


def run(args, **kw):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, **kw)
    assert done.returncode == 0, f"{args} failed:\n{done.stdout}\n{done.stderr}"
    return done.stdout


def test_wheel_installs_into_a_fresh_venv(tmp_path):
    core = os.environ.get("BLOCKSEG_CORE")
    from_source = os.environ.get("BLOCKSEG_WHEEL_FROM_SOURCE") == "1"
    if not core and not from_source:
        pytest.skip("BLOCKSEG_CORE is not set (run the tests through CTest)")
    source = tmp_path / "source"
    source.mkdir()
    for part in SOURCE_PARTS:
        origin = SOURCE_DIR / part
        if origin.is_dir():
            shutil.copytree(origin, source / part, ignore=shutil.ignore_patterns("__pycache__", "*.egg-info"))
        else:
            shutil.copy2(origin, source / part)
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)
    if from_source:
        env.pop("BLOCKSEG_PREBUILT_CORE", None)
    else:
        env["BLOCKSEG_PREBUILT_CORE"] = core
    # A source distribution, and the wheel built from it.
    run([sys.executable, "-m", "build", "--no-isolation", "--outdir", tmp_path / "dist", source], env=env)
    [sdist] = (tmp_path / "dist").glob("blockseg-*.tar.gz")
    with tarfile.open(sdist) as archive:
        names = {name.split("/", 1)[1] for name in archive.getnames() if "/" in name}
    assert not [n for n in SDIST_NEEDS if n not in names]
    [wheel] = (tmp_path / "dist").glob("blockseg-*.whl")
    assert wheel.name.startswith(f"blockseg-{blockseg.__version__}-")

    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", venv], env=env)
    python = venv / "bin" / "python"
    run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--quiet", wheel], env=env)
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    out = json.loads(run([python, "-c", SMOKE, SAMPLE], env=env, cwd=elsewhere))
    [expected] = blockseg.segment_file(SAMPLE)
    assert out["version"] == blockseg.__version__
    assert out["blocks"] == [list(b.source) for b in expected.blocks]
