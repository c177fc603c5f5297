"""Builds the Python module quarn with CMake for the interpreter that runs
this script, offline, with no build backend beyond setuptools:

    python3 -m pip install --no-build-isolation .
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
VERSION = re.search(r"project\(Quarn VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)


class CMakeBuild(build_ext):
    """Configures the core alone with the module, builds only the module and
    puts it where setuptools packs the extension."""

    def build_extension(self, extension):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release", "-DQUARN_PYTHON=ON",
             "-DQUARN_GRAPHICS=OFF", "-DQUARN_BUILD_TESTS=OFF", "-DQUARN_BUILD_EXAMPLES=OFF",
             "-DQUARN_BUILD_BENCHMARKS=OFF", "-DQUARN_INSTALL=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
            check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "quarn", "--parallel", str(os.cpu_count() or 1)],
                       check=True)
        built = build / "python" / ("quarn" + sysconfig.get_config_var("EXT_SUFFIX"))
        target = pathlib.Path(self.get_ext_fullpath(extension.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    name="quarn",
    version=VERSION,
    description="Quarn's collision core: mesh collision, triangle intersection, sweep and prune",
    ext_modules=[Extension("quarn", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    install_requires=["numpy"],
    python_requires=">=3.9",
    zip_safe=False,
)
