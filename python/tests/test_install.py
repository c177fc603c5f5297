"""cmake --install puts the module into the interpreter's site-packages under
the install prefix, from where the interpreter imports it."""
import os
import subprocess
import sys
import sysconfig

import pytest


@pytest.mark.skipif(not os.environ.get("QUARN_BUILD_DIR"), reason="the build has no install rules (QUARN_INSTALL)")
def test_cmake_install_puts_the_module_into_site_packages(tmp_path):
    subprocess.run([os.environ["QUARN_CMAKE"], "--install", os.environ["QUARN_BUILD_DIR"], "--component", "python",
                    "--prefix", str(tmp_path)], check=True, capture_output=True)
    site = tmp_path / os.path.relpath(sysconfig.get_path("platlib"), sysconfig.get_path("data"))
    environment = dict(os.environ, PYTHONPATH=str(site))
    imported = subprocess.run([sys.executable, "-c", "import quarn; print(quarn.__file__)"], env=environment,
                              check=True, capture_output=True, text=True)
    assert imported.stdout.strip() == str(site / ("quarn" + sysconfig.get_config_var("EXT_SUFFIX")))
